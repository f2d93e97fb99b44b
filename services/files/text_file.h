#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "services/files/file_status.h"

namespace meridock {

class Settings;

// A text-line file: lines read or written in order through a record area of a
// fixed length (80 in the main program, 100 in the editor). On disk the text
// is UTF-8; in memory it is code page 437 (bytes that are not UTF-8 are taken
// as code page 437 as they stand).
//
// Reading: CR ends a line and a LF right after it is skipped; a LF on its
// own ends a line too (files written on Linux). A tab moves to the next column
// 8n+1. Ctrl-Z or the physical end ends the file; a last line without CR is
// still a line. A line longer than the record area is never cut or joined to
// the next one: its first record-length characters are one record and the
// rest comes as the following record(s), so nothing of it is lost (spaces at
// the end of a line carry nothing and are dropped).
//
// Writing: the record without trailing spaces, then CR LF. The lines go to a
// new file beside the old one that replaces it at close; until then, and when
// a write or the close fails before the replacement, the old file stays as it
// was. A file destroyed while open for output is discarded, never published.
// Close gives "9x" as well when the new file took the old one's place but the
// folder could not be synced (it may not survive a crash).
class TextFile {
public:
    // Names are resolved with the settings (resolveFileName).
    explicit TextFile(const Settings& settings, size_t recordLength = 80);
    explicit TextFile(Settings&&, size_t = 80) = delete;  // the settings outlive the file
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    FileStatus openInput(std::string_view name);   // "35" when missing, "41" when open
    FileStatus openOutput(std::string_view name);  // creates or empties; "41" when open
    // "42" when not open; "9x" when the lines written could not be kept.
    FileStatus close();

    // The next line padded with spaces to the record length; "10" at the end.
    // "42" unless open for input.
    FileStatus readNext(std::string& record);
    // The record without trailing spaces, then CR LF. "42" unless open for output.
    FileStatus write(std::string_view record);

    // Removes a closed file from the disk; "35" when there is none.
    static FileStatus deleteFile(std::string_view name, const Settings& settings);

    size_t recordLength() const { return recordLength_; }

private:
    const Settings& settings_;
    size_t recordLength_;
    std::FILE* file_ = nullptr;
    bool output_ = false;
    bool ended_ = false;   // Ctrl-Z or the end was reached
    bool failed_ = false;  // a write failed: close keeps the old file
    std::string pending_;  // the rest of an over-long line, read as the next record
    std::string path_;       // output: the file the lines are for
    std::string temporary_;  // output: where they are written until close
};

}  // namespace meridock
