#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "services/files/file_status.h"

namespace meridock {

class Settings;

// A file of numbered records: record n occupies the slot of record length + 2
// bytes starting at byte (n - 1) * (length + 2), ending in CR LF. A slot whose
// last byte is not LF, or that lies past the end of the file, holds no record.
// Bytes are taken as they stand (code page 437).
class NumberedFile {
public:
    // Names are resolved with the settings (resolveFileName).
    NumberedFile(const Settings& settings, size_t recordLength);
    NumberedFile(Settings&&, size_t) = delete;  // the settings outlive the file
    ~NumberedFile();
    NumberedFile(const NumberedFile&) = delete;
    NumberedFile& operator=(const NumberedFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    FileStatus openInput(std::string_view name);  // "35" when missing
    FileStatus close();
    FileStatus start(long recordNumber);           // "23" when there is no such record
    // The record positioned on and its number, then moves on; "10" past the last.
    FileStatus readNext(std::string& record, long& recordNumber);

private:
    const Settings& settings_;
    size_t recordLength_;
    std::FILE* file_ = nullptr;
    long next_ = 1;
};

}  // namespace meridock
