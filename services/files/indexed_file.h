#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "services/files/file_status.h"

namespace meridock {

// An indexed file of fixed-length records with a unique prime key (a fixed
// span of the record), kept as one SQLite database under the file's name.
// Key order is byte order. Every write, rewrite and delete is durable when it
// returns a '0' status (write-ahead log, synced at every change). A failing
// operation leaves the open mode unchanged and stores nothing.
//
// At rest, after close, the file is one file (no side files): a copy of it is
// a backup. While open it is held by this program alone: another program's
// open gets "93". A file that is not one of ours (another program's data,
// garbage, empty, cut short, or an indexed file of another record layout) is
// refused at open with "92" and left untouched; damage found later gives "92"
// at the read. Where the folder or the file may not be written, the file
// opens for reading and every write, rewrite and delete gives "90", as a full
// disk does.
//
// Position: after open, before the first record. After a read (next or
// previous) the position is the record read; a read that finds no record
// ("10") leaves it there. Writes, rewrites and deletes do not move it.
class IndexedFile {
public:
    enum class Relation { Equal, Greater, NotLess, Less };

    IndexedFile(std::string name, size_t recordLength, size_t keyOffset = 0,
                size_t keyLength = 20);
    ~IndexedFile();
    IndexedFile(const IndexedFile&) = delete;
    IndexedFile& operator=(const IndexedFile&) = delete;

    const std::string& name() const { return name_; }
    bool isOpen() const;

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

    FileStatus write(std::string_view record);         // "22" on a duplicate key
    FileStatus rewrite(std::string_view record);       // "23" when the key is not there
    FileStatus deleteRecord(std::string_view record);  // "23" when the key is not there

    FileStatus lastStatus() const { return last_; }

private:
    struct Impl;
    std::string name_;
    size_t recordLength_, keyOffset_, keyLength_;
    std::unique_ptr<Impl> impl_;
    FileStatus last_;
};

}  // namespace meridock
