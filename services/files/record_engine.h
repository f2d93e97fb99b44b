#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/files/file_status.h"

namespace meridock {

class Settings;

// The shape of an indexed file's records: fixed length, with the unique key
// a fixed span of the record.
struct RecordShape {
    size_t recordLength;
    size_t keyOffset;
    size_t keyLength;
};

// Where an indexed file's records are kept: records by key, in byte order of
// the key. An IndexedFile holds one engine while it is open and keeps the
// position itself, so every engine answers the same questions the same way;
// an engine may read ahead or keep a scan running between calls as long as
// each answer is what a fresh look at the file would give.
//
// Keys and records come in whole (the record fitted to the record length);
// a '9' status leaves the reason in reason(), for messages.
class RecordEngine {
public:
    enum class Direction { Forward, Backward };

    virtual ~RecordEngine() = default;

    // "00" opened, "05" made empty; "9x" refused, nothing changed.
    virtual FileStatus open() = 0;
    virtual FileStatus close() = 0;

    // The first record at (`including`) or past `key` in the direction, with
    // its key; "10" when there is none.
    virtual FileStatus seek(Direction direction, bool including, std::string_view key,
                            std::string& foundKey, std::string& record) = 0;
    // The record under `key`; "23" when there is none.
    virtual FileStatus read(std::string_view key, std::string& record) = 0;

    // "22" when the key is there already.
    virtual FileStatus write(std::string_view key, std::string_view record) = 0;
    // With `asRead`, only while the stored record is still exactly that one,
    // checked in the change's own transaction: "51" when it is another one.
    // "23" when the key is not there.
    virtual FileStatus rewrite(std::string_view key, std::string_view record,
                               std::optional<std::string_view> asRead) = 0;
    virtual FileStatus remove(std::string_view key, std::optional<std::string_view> asRead) = 0;
    // In one transaction: the record under `oldKey` (still `asRead`, as
    // above) goes, and `record` is written under `newKey` ("22" when that key
    // is there; nothing changes then).
    virtual FileStatus changeKey(std::string_view oldKey, std::string_view asRead,
                                 std::string_view newKey, std::string_view record) = 0;

    // A batch of changes stored by one commit, or none of them (see
    // IndexedFile::beginBatch). An engine that keeps no batches makes each
    // change on its own.
    virtual FileStatus beginBatch() { return status::kSuccess; }
    virtual FileStatus commitBatch() { return status::kSuccess; }
    virtual FileStatus cancelBatch() { return status::kSuccess; }

    virtual const std::string& reason() const = 0;
};

// The engine for the file of that name in the office whose settings are given.
using RecordEngineMaker = std::unique_ptr<RecordEngine> (*)(const std::string& name, const RecordShape& shape,
                                                            const Settings& settings);

// The engine an office's files use: the tables on the PostgreSQL server that
// the DATABASE setting names (a libpq connection string), else the SQLite
// files in the office folder.
std::unique_ptr<RecordEngine> makeRecordEngine(const std::string& name, const RecordShape& shape,
                                               const Settings& settings);

// The connection string of the server the office's files are on (the
// DATABASE setting); nothing for the SQLite files in the office folder.
std::optional<std::string> officeServer(const Settings& settings);

}  // namespace meridock
