#include "services/base/supplied_files.h"

#include <system_error>

#include "services/base/cp437.h"
#include "services/base/fixed_text.h"

namespace meridock {

namespace fs = std::filesystem;

std::optional<fs::path> findIgnoringCase(const fs::path& directory, std::string_view name) {
    std::error_code error;
    if (fs::is_regular_file(directory / name, error)) return directory / name;
    const std::string wanted = upperAscii(name);
    std::optional<fs::path> found;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        if (upperAscii(it->path().filename().string()) != wanted) continue;
        if (!it->is_regular_file(error)) continue;
        if (!found || it->path() < *found) found = it->path();
    }
    return found;
}

fs::path installedDataDirectory() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().parent_path() / "share" / "meridock";
}

std::optional<fs::path> findSuppliedFile(std::string_view name, const fs::path& dataDirectory) {
    if (auto own = findIgnoringCase(".", name)) return own;
    if (dataDirectory.empty()) return std::nullopt;
    return findIgnoringCase(dataDirectory, name);
}

std::string suppliedFileName(std::string_view name, const fs::path& dataDirectory) {
    auto found = findSuppliedFile(name, dataDirectory);
    return found ? utf8ToCp437(found->string()) : std::string(name);
}

}  // namespace meridock
