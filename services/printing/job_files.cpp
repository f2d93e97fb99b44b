/*
 * Gives print jobs numbered files in a folder. createJobFile looks for the highest number already
 * used with the extension and tries the ones above it until an exclusive create succeeds; keepJob
 * writes a job through that descriptor and removes the file if any step fails. The folder is the
 * only record of numbers, so deleting the highest file frees its number.
 */
#include "services/printing/job_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "services/base/fixed_text.h"
#include "services/base/write_all.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

// The number of a job file "JOBnnnn" + extension (any case), or 0.
long jobNumber(const std::string& name, std::string_view extension) {
    if (name.size() < 4 + extension.size()) return 0;
    // Only the name is folded, so the extension must come in upper case: "job0007.prn" with ".PRN"
    // gives 7.
    std::string upper = upperAscii(name);
    if (upper.compare(0, 3, "JOB") != 0 ||
        upper.compare(upper.size() - extension.size(), extension.size(), extension) != 0)
        return 0;
    std::string digits = upper.substr(3, upper.size() - 3 - extension.size());
    // Nine digits at most keep the value within a 32-bit long, so stol cannot throw.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stol(digits);
}

// Numbers tried past the highest in the folder before giving up: far more
// than sessions that could take one at the same moment.
constexpr long kNumbersTried = 1000;

}  // namespace

int createJobFile(const fs::path& folder, std::string_view extension, std::string& path) {
    std::error_code error;
    fs::create_directories(folder, error);
    long highest = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        highest = std::max(highest, jobNumber(it->path().filename().string(), extension));
    for (long number = highest + 1; number <= highest + kNumbersTried; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "JOB%04ld%.*s", number, int(extension.size()), extension.data());
        path = (folder / name).string();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken number is worth another try; other errors go straight to the caller with
        // errno intact.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool keepJob(const fs::path& folder, std::string_view extension, std::string_view bytes, std::string& path) {
    int fd = createJobFile(folder, extension, path);
    if (fd < 0) {
        path.clear();
        return false;
    }
    bool kept = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    kept = ::close(fd) == 0 && kept;
    if (!kept) {
        ::unlink(path.c_str());
        path.clear();
    }
    return kept;
}

}  // namespace meridock
