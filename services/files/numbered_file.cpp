#include "services/files/numbered_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "services/files/file_names.h"

namespace meridock {
namespace {

// Whether slot n lies inside the file and ends with a line feed.
bool holdsRecord(std::FILE* file, size_t recordLength, long n, long fileSize) {
    long slot = long(recordLength) + 2;
    if (n < 1 || n > fileSize / slot) return false;
    if (std::fseek(file, n * slot - 1, SEEK_SET) != 0) return false;
    return std::fgetc(file) == '\n';
}

long sizeOf(std::FILE* file) {
    struct stat info {};
    return ::fstat(::fileno(file), &info) == 0 ? long(info.st_size) : 0;
}

}  // namespace

NumberedFile::NumberedFile(const Settings& settings, size_t recordLength)
    : settings_(settings), recordLength_(recordLength) {}

NumberedFile::~NumberedFile() {
    if (file_) std::fclose(file_);
}

FileStatus NumberedFile::openInput(std::string_view name) {
    if (file_) return status::kAlreadyOpen;
    std::filesystem::path path = resolveFileName(name, settings_);
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) return status::kFileMissing;
    if (std::filesystem::is_directory(path, error)) return status::kIoError;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return errno == ENOENT ? status::kFileMissing : status::kIoError;
    next_ = 1;
    return status::kSuccess;
}

FileStatus NumberedFile::close() {
    if (!file_) return status::kNotOpen;
    std::fclose(file_);
    file_ = nullptr;
    return status::kSuccess;
}

FileStatus NumberedFile::start(long recordNumber) {
    if (!file_) return status::kNotOpen;
    if (!holdsRecord(file_, recordLength_, recordNumber, sizeOf(file_))) {
        next_ = 0;  // no position until the next start
        return status::kNoRecord;
    }
    next_ = recordNumber;
    return status::kSuccess;
}

FileStatus NumberedFile::readNext(std::string& record, long& recordNumber) {
    if (!file_) return status::kNotOpen;
    if (next_ < 1) return status::kEndOfFile;
    long size = sizeOf(file_);
    long slot = long(recordLength_) + 2;
    // Slots that hold no record are passed over.
    long n = next_;
    while (n <= size / slot && !holdsRecord(file_, recordLength_, n, size)) ++n;
    if (n > size / slot) {
        next_ = n;
        return status::kEndOfFile;
    }
    record.resize(recordLength_);
    if (std::fseek(file_, (n - 1) * slot, SEEK_SET) != 0 ||
        std::fread(record.data(), 1, recordLength_, file_) != recordLength_)
        return status::kIoError;
    recordNumber = n;
    next_ = n + 1;
    return status::kSuccess;
}

}  // namespace meridock
