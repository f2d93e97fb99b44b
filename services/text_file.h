#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "services/file_status.h"

namespace meridock {

// A text-line file: lines read or written in order through a record area of a
// fixed length (80 in the main program, 100 in the editor). On disk the text
// is UTF-8; in memory it is code page 437 (bytes that are not UTF-8 are taken
// as code page 437 as they stand).
class TextFile {
public:
    explicit TextFile(size_t recordLength = 80);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    FileStatus openInput(std::string_view name);   // "35" when missing
    FileStatus openOutput(std::string_view name);  // creates or empties
    FileStatus close();

    // The next line padded with spaces to the record length; "10" at the end.
    // CR ends a line, LF is skipped, a tab moves to the next column 8n+1,
    // Ctrl-Z or the physical end ends the file.
    FileStatus readNext(std::string& record);
    // The record without trailing spaces, then CR LF.
    FileStatus write(std::string_view record);

    // Removes a closed file from the disk.
    static FileStatus deleteFile(std::string_view name);

    size_t recordLength() const { return recordLength_; }

private:
    size_t recordLength_;
    std::FILE* file_ = nullptr;
    bool output_ = false;
    std::string pending_;  // the rest of an over-long line, read as the next record
};

}  // namespace meridock
