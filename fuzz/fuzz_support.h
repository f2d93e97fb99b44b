#pragma once
// What the fuzz targets share: a scratch folder as the current directory
// (the readers take their files from there), a file written into it, and a
// check that stops the run with a report when a reader breaks its promise.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace meridock::fuzz {

inline void enterScratchFolder() {
    static bool entered = [] {
        auto shm = std::filesystem::path("/dev/shm");
        auto base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        auto folder = base / ("meridock-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        std::atexit([] {
            std::error_code ignored;
            auto here = std::filesystem::current_path(ignored);
            std::filesystem::current_path("/", ignored);
            std::filesystem::remove_all(here, ignored);
        });
        return true;
    }();
    (void)entered;
}

inline void writeFile(std::string_view name, std::string_view bytes) {
    enterScratchFolder();
    std::ofstream out{std::string(name), std::ios::binary | std::ios::trunc};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A broken promise is a finding: said, then the run stops as on a crash.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace meridock::fuzz
