#include "services/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "services/base/cp437.h"
#include "services/files/file_names.h"
#include "services/base/fixed_text.h"
#include "services/base/sync_directory.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

constexpr int kCtrlZ = 26;
constexpr size_t kTabWidth = 8;

// Tabs become spaces up to the next column 8n+1; trailing spaces are dropped.
std::string expandTabs(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '\t')
            out.append(kTabWidth - out.size() % kTabWidth, ' ');
        else
            out += c;
    }
    out.resize(trimRight(out).size());
    return out;
}

}  // namespace

TextFile::TextFile(const Settings& settings, size_t recordLength)
    : settings_(settings), recordLength_(recordLength) {}

// A file still open for output was left on an early exit: its lines are not
// complete, so the old file stays and the new one goes.
TextFile::~TextFile() {
    if (!file_) return;
    std::fclose(file_);
    if (output_) ::unlink(temporary_.c_str());
}

FileStatus TextFile::openInput(std::string_view name) {
    if (file_) return status::kAlreadyOpen;
    fs::path path = resolveFileName(name, settings_);
    std::error_code error;
    if (path.empty() || !fs::exists(path, error)) return status::kFileMissing;
    if (fs::is_directory(path, error)) return status::kIoError;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return errno == ENOENT ? status::kFileMissing : status::kIoError;
    output_ = false;
    ended_ = false;
    pending_.clear();
    // A UTF-8 byte order mark is not part of the first line.
    unsigned char mark[3];
    if (std::fread(mark, 1, 3, file_) != 3 || mark[0] != 0xEF || mark[1] != 0xBB || mark[2] != 0xBF)
        std::rewind(file_);
    return status::kSuccess;
}

FileStatus TextFile::openOutput(std::string_view name) {
    if (file_) return status::kAlreadyOpen;
    fs::path path = resolveFileName(name, settings_);
    if (path.empty()) return status::kIoError;
    std::error_code error;
    // Writing through a link replaces the file it points to.
    if (fs::is_symlink(path, error)) {
        fs::path target = fs::read_symlink(path, error);
        if (!error) path = target.is_absolute() ? target : path.parent_path() / target;
    }
    if (fs::is_directory(path, error)) return status::kIoError;
    // A file the user may not write stays as it is, though the folder would
    // let a new one take its place.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return status::kIoError;

    fs::path directory = path.parent_path();
    std::string temporary = (directory / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return status::kIoError;
    struct stat existing {};
    mode_t mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return status::kIoError;
    }
    output_ = true;
    failed_ = false;
    path_ = path.string();
    temporary_ = std::move(temporary);
    return status::kSuccess;
}

FileStatus TextFile::close() {
    if (!file_) return status::kNotOpen;
    std::FILE* file = file_;
    file_ = nullptr;
    if (!output_) {
        std::fclose(file);
        return status::kSuccess;
    }
    bool kept = !failed_ && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    kept = std::fclose(file) == 0 && kept;
    kept = kept && std::rename(temporary_.c_str(), path_.c_str()) == 0;
    if (!kept) {
        ::unlink(temporary_.c_str());
        return status::kIoError;
    }
    // Without the folder on disk the new file may yet turn out to be the old.
    return syncDirectory(fs::path(path_).parent_path()) ? status::kSuccess : status::kIoError;
}

FileStatus TextFile::readNext(std::string& record) {
    if (!file_ || output_) return status::kNotOpen;
    if (pending_.empty()) {
        if (ended_) return status::kEndOfFile;
        std::string bytes;
        bool lineEnded = false;
        for (int c; !lineEnded;) {
            c = std::getc(file_);
            if (c == EOF || c == kCtrlZ) {
                ended_ = true;
                if (bytes.empty()) return std::ferror(file_) ? status::kIoError : status::kEndOfFile;
                break;
            }
            if (c == '\r') {
                int next = std::getc(file_);
                if (next != '\n' && next != EOF) std::ungetc(next, file_);
                lineEnded = true;
            } else if (c == '\n') {
                lineEnded = true;
            } else {
                bytes += char(c);
            }
        }
        pending_ = expandTabs(utf8ToCp437(bytes));
        if (pending_.empty()) {  // an empty line
            record.assign(recordLength_, ' ');
            return status::kSuccess;
        }
    }
    size_t taken = std::min(pending_.size(), recordLength_);
    record.assign(pending_, 0, taken);
    record.resize(recordLength_, ' ');
    pending_.erase(0, taken);
    return status::kSuccess;
}

FileStatus TextFile::write(std::string_view record) {
    if (!file_ || !output_) return status::kNotOpen;
    std::string line = cp437ToUtf8(trimRight(record));
    line += "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) {
        failed_ = true;
        return status::kIoError;
    }
    return status::kSuccess;
}

FileStatus TextFile::deleteFile(std::string_view name, const Settings& settings) {
    fs::path path = resolveFileName(name, settings);
    std::error_code error;
    if (path.empty() || !fs::exists(fs::symlink_status(path, error))) return status::kFileMissing;
    if (fs::is_directory(path, error) || !fs::remove(path, error)) return status::kIoError;
    return status::kSuccess;
}

}  // namespace meridock
