/*
 * Checks and writes a file that the user names for output. protectedOutput tells whether the path
 * leads to one of meridock's own files; writeWholeFile does not ask it, so a caller has to do so
 * first. Devices and pipes are written to directly. Other targets are written in full under a
 * temporary name and then renamed, so a failed write leaves the old file as it was.
 */
#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "services/base/fixed_text.h"
#include "services/base/office_file_names.h"
#include "services/base/supplied_files.h"
#include "services/base/sync_directory.h"
#include "services/base/write_all.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

struct OwnFile {
    std::string_view name;
    std::string_view what;
};
constexpr OwnFile kOwnFiles[] = {
    {kClientFileName, "the client file"},
    {kMemoFileName, "the memo file"},
    {kConfigurationFileName, "the configuration"},
    {kCatalogFileName, "the letter catalog"},
    {kHandOffFileName, "the editor's hand-off file"},
    {kControlFileName, "the settings file"},
};
static_assert(std::size(kOwnFiles) == kSystemFileNames.size());

// SQLite keeps these beside an indexed file while it is open.
constexpr std::string_view kJournalTails[] = {"-WAL", "-SHM", "-JOURNAL"};

// What the plain name is, when it is one of the system's own files.
std::optional<std::string> ownFileNamed(const std::string& fileName) {
    std::string upper = upperAscii(fileName);
    for (const OwnFile& own : kOwnFiles) {
        if (upper == own.name) return std::string(own.what) + " " + std::string(own.name);
        for (std::string_view tail : kJournalTails)
            if (upper == std::string(own.name) + std::string(tail))
                return "a journal of " + std::string(own.what) + " " + std::string(own.name);
    }
    return std::nullopt;
}

bool isImportLogFolder(const fs::path& folder) {
    return upperAscii(folder.filename().string()) == kImportLogFolder;
}

// A log of some office's imports: IMPORTS/IMPORT....
bool isImportLog(const fs::path& file) {
    return isImportLogFolder(file.parent_path()) && upperAscii(file.filename().string()).starts_with("IMPORT");
}

// The path with every symbolic link on the way resolved, as far as it exists.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) return path;
    fs::path result = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : result;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

}  // namespace

std::optional<std::string> protectedOutput(const fs::path& path) {
    const fs::path target = resolved(path);
    // Both names count: clients.csv may be a link to MERIDOCK.DAT, and a link named MERIDOCK.DAT
    // may lead elsewhere.
    for (const fs::path& named : {fs::path(path).lexically_normal(), target}) {
        if (auto what = ownFileNamed(named.filename().string())) return what;
        if (isImportLog(named)) return "an import log";
    }
    // The same file under another name: a hard link, or a link the name
    // rules above did not see through.
    std::error_code error;
    for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
        const fs::path& entry = it->path();
        if (auto what = ownFileNamed(entry.filename().string()); what && sameFile(entry, target)) return what;
        // Any target directly in this office's log folder is refused, whatever its name; the name
        // rule above asks for one that starts with IMPORT.
        if (isImportLogFolder(entry) && sameFile(entry, target.parent_path())) return "an import log";
        if (isImportLogFolder(entry)) {
            std::error_code inner;
            for (fs::directory_iterator log(entry, inner); !inner && log != end; log.increment(inner))
                if (sameFile(log->path(), target)) return "an import log";
        }
    }
    if (auto catalog = findSuppliedFile(kCatalogFileName); catalog && sameFile(*catalog, target))
        return "the letter catalog " + std::string(kCatalogFileName);
    return std::nullopt;
}

bool isTerminal(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    // Only a character device gets this far, so a pipe is not opened. O_NONBLOCK keeps the open
    // from waiting on the device, and O_NOCTTY keeps it from becoming the controlling terminal.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool terminal = ::isatty(fd);
    ::close(fd);
    return terminal;
}

std::optional<std::string> writeWholeFile(const fs::path& path, std::string_view bytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        // A device or a pipe: nothing to put in its place.
        int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return path.string() + " cannot be written (" + std::strerror(errno) + ")";
        bool written = writeAll(fd, bytes);
        // errno is saved before close can change it. A failed close counts only after a complete
        // write, so the first error is the one reported.
        int code = errno;
        if (::close(fd) != 0 && written) code = errno, written = false;
        if (!written) return path.string() + " cannot be written (" + std::strerror(code) + ")";
        return std::nullopt;
    }
    const fs::path target = resolved(path);
    std::error_code error;
    if (fs::is_directory(target, error)) return path.string() + " is a folder";
    fs::path folder = target.parent_path();
    // The temporary file lies in the target's folder because a rename works only within one file
    // system. For real.csv it is .real.csv. and six characters that mkstemp fills in.
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return path.string() + " cannot be written (" + std::strerror(errno) + ")";
    struct stat existing {};
    mode_t mode;
    // mkstemp creates the file for its owner alone, so the mode is set by hand: that of the file
    // being replaced, or for a new one what the umask leaves. umask returns the old mask only
    // while setting another, so it is put back at once; a mask of 027 gives 0640.
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    auto failed = [&](int code) {
        ::unlink(temporary.c_str());
        return path.string() + " cannot be written (" + std::strerror(code) + ")";
    };
    // The bytes are synced before the rename gives them the target's name; otherwise a crash could
    // leave that name on an incomplete file.
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) {
        int code = errno;
        ::close(fd);
        return failed(code);
    }
    if (::close(fd) != 0) return failed(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return failed(errno);
    // The new name is an entry in the folder, which needs syncing of its own to last through a
    // crash.
    syncDirectory(folder);
    return std::nullopt;
}

}  // namespace meridock
