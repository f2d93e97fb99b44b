#pragma once
#include <string>

namespace meridock {

// The two-character status of every file operation. The modules look at the
// first character: '0' success, '1' end of file, '2' invalid key.
struct [[nodiscard]] FileStatus {
    char code[2] = {'0', '0'};

    constexpr FileStatus() = default;
    constexpr FileStatus(char a, char b) : code{a, b} {}
    constexpr char first() const { return code[0]; }
    constexpr bool ok() const { return code[0] == '0'; }
    constexpr bool atEnd() const { return code[0] == '1'; }
    constexpr bool invalidKey() const { return code[0] == '2'; }
    std::string text() const { return std::string(code, 2); }
    friend constexpr bool operator==(FileStatus, FileStatus) = default;
};

namespace status {
constexpr FileStatus kSuccess{'0', '0'};
constexpr FileStatus kCreated{'0', '5'};
constexpr FileStatus kEndOfFile{'1', '0'};
constexpr FileStatus kDuplicateKey{'2', '2'};
constexpr FileStatus kNoRecord{'2', '3'};
constexpr FileStatus kFileMissing{'3', '5'};
constexpr FileStatus kAlreadyOpen{'4', '1'};
constexpr FileStatus kNotOpen{'4', '2'};
// The stored record is no longer the one this session read: another session
// changed it. Nothing was written.
constexpr FileStatus kChangedMeanwhile{'5', '1'};
// "9" and an error byte: any other failure.
constexpr FileStatus failure(char byte) { return FileStatus{'9', byte}; }
constexpr FileStatus kDamaged = failure('2');      // not one of our files, or damaged
constexpr FileStatus kIoError = failure('0');      // the disk refused (full, read-only, ...)
constexpr FileStatus kLocked = failure('3');       // the file cannot be had now (held, being repaired)
constexpr FileStatus kNotDelivered = failure('4');  // a printer job could not be delivered
constexpr FileStatus kUnreachable = failure('1');  // the database server cannot be reached
}  // namespace status

}  // namespace meridock
