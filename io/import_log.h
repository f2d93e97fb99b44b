#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridock {

// One change an import makes to the files, as its log keeps it: what is
// needed to take it back (the key of a record added, the whole record a
// record replaced) and a check sum of the record the import wrote, so that a
// record changed since is told from one still as the import left it.
struct LoggedChange {
    enum class Kind { AddClient, UpdateClient, AddMemo, UpdateMemo };
    Kind kind;
    std::string key;     // the record's key (20 characters)
    std::string before;  // updates: the record as it was
    uint64_t written = 0;
    bool isClient() const { return kind == Kind::AddClient || kind == Kind::UpdateClient; }
    bool isUpdate() const { return kind == Kind::UpdateClient || kind == Kind::UpdateMemo; }
};

// What the reading of the import file said about a row, by the row's line
// in the file: mostly what the records had no room for. The log keeps it for
// whoever looks later; taking back does not need it.
struct LoggedNote {
    int line = 0;
    std::string text;
};

// The check sum of a record for the log (64-bit FNV-1a).
uint64_t recordSum(std::string_view record);

// How an import's log ends. A log without an end is an import that was cut
// off (or one running now: a running import holds its log locked).
enum class ImportEnd { CutOff, Done, TakenBack, Undone };

// An import's log: a text file IMPORTS/IMPORTnnnn.LOG of the office folder.
// It is made, and made durable, before the import reads its file; the changes
// of each batch are added and made durable before the batch is made; the last
// line says how it ended: "done", "taken back" (cut off, and taken back when
// it was found) or "undone" (import --undo). One line a change:
//   +client SUM KEY      a client added      +memo SUM KEY     a memo added
//   =client SUM RECORD   a client replaced   =memo SUM RECORD  a memo replaced
// SUM in 16 hexadecimal digits; KEY and RECORD byte for byte, with "%", the
// control bytes and bytes from 127 up as %XX, trailing spaces left off.
// Notes, escaped the same way (trailing spaces kept), are lines of their own:
//   #note LINE TEXT      about the row at LINE of the file, with its batch
//   #note file TEXT      about the whole file, just before the end line
// Readers pass over them; a log written before notes were kept has none.
class ImportLogWriter {
public:
    ImportLogWriter() = default;
    ImportLogWriter(const ImportLogWriter&) = delete;
    ImportLogWriter& operator=(const ImportLogWriter&) = delete;
    ~ImportLogWriter();

    // Makes a new numbered log and holds it locked until this object goes;
    // false, with `error` set, when it cannot.
    bool create(std::string_view source, std::string& error);
    // Adds the notes of a batch's rows and its changes, and makes them durable.
    bool append(const std::vector<LoggedChange>& changes, const std::vector<LoggedNote>& notes = {});
    // Adds the notes about the whole file and the end line, and makes them durable.
    [[nodiscard]] bool end(ImportEnd how, const std::vector<std::string>& fileNotes = {});
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// What a log says about its import, without its changes.
struct ImportLogInfo {
    std::filesystem::path path;
    std::string source;
    ImportEnd end = ImportEnd::CutOff;
};

// Reads the changes of a log one at a time (a log can hold millions).
class ImportLogReader {
public:
    explicit ImportLogReader(const std::filesystem::path& path);
    ~ImportLogReader();
    ImportLogReader(const ImportLogReader&) = delete;
    ImportLogReader& operator=(const ImportLogReader&) = delete;
    // The next change, past any notes; false at the end (or at a line that
    // cannot be read, which `damaged` then tells).
    bool next(LoggedChange& change);
    bool damaged() const { return damaged_; }

private:
    std::FILE* file_ = nullptr;
    bool damaged_ = false;
    std::string line_;
};

// The logs of the folder, oldest first; `error` set for a log that cannot be
// read (it is left out).
std::vector<ImportLogInfo> importLogs(std::string& error);

// Marks a log's end (for a log no writer holds) and makes it durable.
[[nodiscard]] bool endImportLog(const std::filesystem::path& path, ImportEnd how);

// Holds a log that was cut off for as long as this object lives, so that
// two programs do not take it back at once; false from hold() while the
// import is still running (its writer holds the log).
class HeldImportLog {
public:
    HeldImportLog() = default;
    HeldImportLog(const HeldImportLog&) = delete;
    HeldImportLog& operator=(const HeldImportLog&) = delete;
    ~HeldImportLog();
    bool hold(const std::filesystem::path& path);

private:
    int fd_ = -1;
};

}  // namespace meridock
