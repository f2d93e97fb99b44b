#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridock {

// One change an import makes to the files: a record added, or a record
// replaced (with the record it replaced, so that it can be put back).
struct ImportChange {
    enum class Kind { AddClient, UpdateClient, AddMemo, UpdateMemo };
    Kind kind;
    std::string before;  // updates: the record as it was
    std::string after;   // the record the import wrote
    int line = 0;        // the line of the import file (not logged)
    bool isClient() const { return kind == Kind::AddClient || kind == Kind::UpdateClient; }
    bool isUpdate() const { return kind == Kind::UpdateClient || kind == Kind::UpdateMemo; }
};

// An import's log: a text file IMPORTS/IMPORTnnnn.LOG of the office folder
// that lists every change (records in hex, byte for byte). It is written
// whole, and made durable, before the first change is made, then marked
// "done"; `import --undo` marks it "undone". A log without "done" is one
// whose import was cut off: it can be undone like any other.
struct ImportLog {
    std::filesystem::path path;
    std::string source;
    std::vector<ImportChange> changes;
    bool done = false;
    bool undone = false;
};

// Writes a new numbered log; empty, with `error` set, when it cannot.
std::optional<std::filesystem::path> writeImportLog(std::string_view source,
                                                    const std::vector<ImportChange>& changes,
                                                    std::string& error);
// Appends the mark ("done", "undone") and makes it durable.
bool markImportLog(const std::filesystem::path& path, std::string_view mark);

// The newest log that is not undone; empty when there is none, `error` set
// when a log could not be read.
std::optional<ImportLog> latestImportLog(std::string& error);

}  // namespace meridock
