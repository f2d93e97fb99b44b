#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "services/files/file_status.h"
#include "services/files/record_engine.h"

namespace meridock {

// An indexed file of fixed-length records with a unique prime key (a fixed
// span of the record). Key order is byte order. The records are kept by a
// record engine chosen at open (today one SQLite database under the file's
// name). Every write, rewrite and delete is durable when it returns a '0'
// status. A failing operation leaves the open mode unchanged and stores
// nothing.
//
// Any number of sessions (file objects, in this program or others) share a
// file: a change waits a few seconds for another session's change to finish
// instead of failing, and a reader never holds up a writer. Reads that
// follow each other at once (a page, a run reading on) may come from one
// look at the file; a read after a pause, and every read by key, sees every
// change committed before it. While a repair holds the file, open gives
// "93" ("the file is being repaired").
//
// At rest, after the last session's close, the file is one file (no side
// files): a copy of it is a backup. A file that is not one of ours (another program's data,
// garbage, empty, cut short, or an indexed file of another record layout) is
// refused at open with "92" and left untouched; damage found later gives "92"
// at the read. Where the folder or the file may not be written, the file
// opens for reading and every write, rewrite and delete gives "90", as a full
// disk does. After a '9' status, lastReason() says why in words.
//
// Position: after open, before the first record. After a read (next,
// previous or by key) the position is the record read; a read that finds no
// record ("10", or "23" by key) leaves it there. Writes, rewrites and deletes
// do not move it.
//
// Changes made after reading a record (rewrite, delete, change of key) can
// name the record as read: the change is made only if the stored record is
// still byte for byte that one, checked in the change's own transaction.
// Otherwise nothing is written and the status says why: "23" the key is gone
// (another session deleted it), "51" the record is another one now (another
// session changed it).
class IndexedFile {
public:
    enum class Relation { Equal, Greater, NotLess, Less };

    // The file of that name in the office whose settings are given (its
    // folder, and the engine DATABASE chooses).
    IndexedFile(std::string name, const Settings& settings, size_t recordLength, size_t keyOffset = 0,
                size_t keyLength = 20, RecordEngineMaker engine = makeRecordEngine);
    IndexedFile(std::string name, Settings&& settings, size_t recordLength, size_t keyOffset = 0,
                size_t keyLength = 20, RecordEngineMaker engine = makeRecordEngine) = delete;
    ~IndexedFile();
    IndexedFile(const IndexedFile&) = delete;
    IndexedFile& operator=(const IndexedFile&) = delete;

    const std::string& name() const { return name_; }
    bool isOpen() const { return engine_ != nullptr; }

    // Opens for reading and writing; a missing file is created empty ("05").
    // "41" when already open; "9x" for a damaged or foreign file, or one held
    // by another program.
    FileStatus openUpdate();
    FileStatus close();  // "42" when not open

    // Positions on the first record meeting the relation with the key in the
    // record area (Less: the last record with a smaller key). "23" when there
    // is none; the file then has no position until the next successful start.
    FileStatus start(Relation relation, std::string_view record);
    // The record positioned on, then moves forward / backward. "10" at the end
    // (or with no position). The record is resized to the record length.
    FileStatus readNext(std::string& record);
    FileStatus readPrevious(std::string& record);
    // The record under the key in the record area; "23" when there is none.
    FileStatus read(std::string& record);

    FileStatus write(std::string_view record);         // "22" on a duplicate key
    FileStatus rewrite(std::string_view record);       // "23" when the key is not there
    FileStatus deleteRecord(std::string_view record);  // "23" when the key is not there
    // As above, only while the stored record is still `asRead` ("51" if not).
    FileStatus rewrite(std::string_view record, std::string_view asRead);
    FileStatus deleteRecord(std::string_view record, std::string_view asRead);
    // In one transaction: the record under asRead's key goes (checked as
    // above) and `record` is written under its own key ("22" when that key is
    // there; nothing changes then).
    FileStatus changeKey(std::string_view record, std::string_view asRead);

    // A batch: the writes, rewrites and deletes from beginBatch to
    // commitBatch are stored together, durably, by one commit, or none of
    // them (cancelBatch, a failure of the commit, close, or the program
    // stopped first). Reads in the batch see its changes; other programs'
    // changes wait until it ends. A change of key is not made in a batch. An
    // engine that keeps no batches makes each change durable on its own, and
    // a batch cancelled there keeps the changes made: a caller that must
    // take them back keeps its own log of them. "41" when a batch is open
    // already, "42" when none is.
    FileStatus beginBatch();
    FileStatus commitBatch();
    FileStatus cancelBatch();

    // The key the record last read (or found by start) is stored under. It
    // is the record's own key span unless the file was made by hand; a
    // change meant for that record goes to this key.
    const std::string& lastKey() const { return positionKey_; }

    FileStatus lastStatus() const { return last_; }
    // Why the last '9' status came, in the engine's words.
    const std::string& lastReason() const { return reason_; }

private:
    FileStatus finish(FileStatus status);
    FileStatus readOn(RecordEngine::Direction direction, std::string& record);
    std::string_view keyOf(std::string_view record, std::string& buffer) const;
    std::string_view fitted(std::string_view record, std::string& buffer) const;

    std::string name_;
    const Settings& settings_;
    RecordShape shape_;
    RecordEngineMaker makeEngine_;
    std::unique_ptr<RecordEngine> engine_;
    FileStatus last_;
    std::string reason_;
    bool inBatch_ = false;

    // The position: on a key not yet read (after open or start), just past
    // the key last read, or none (after a start that found nothing).
    enum class Position { None, On, LastRead };
    Position position_ = Position::None;
    std::string positionKey_;
    std::string scratchKey_, scratchRecord_;
};

}  // namespace meridock
