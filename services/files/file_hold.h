#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>

#include "services/files/file_status.h"

namespace meridock {

// The lock that keeps sessions and a repair apart. Every session holds a
// shared flock on each indexed file it has open, for as long as it is open;
// a repair (mendfile) holds an exclusive one on the files from its first
// read to its last rename. The lock is one flock per file and process, on a
// descriptor that stays open while any file object of this process uses the
// file: closing a second descriptor of a file would drop the database's own
// record locks of the whole process on it.
class SessionHold {
public:
    ~SessionHold();
    SessionHold(const SessionHold&) = delete;
    SessionHold& operator=(const SessionHold&) = delete;

    int descriptor() const { return fd_; }

    // The shared hold on an existing file: "00"; "93" while a repair holds
    // the file; "90" when this user may not read it, "92" when it cannot be
    // opened otherwise.
    static FileStatus take(const std::filesystem::path& path, std::shared_ptr<SessionHold>& hold);

private:
    SessionHold(int fd, dev_t device, ino_t inode) : fd_(fd), device_(device), inode_(inode) {}
    int fd_;
    dev_t device_;
    ino_t inode_;
};

// Whether `path` still names the file open at `fd`: a lock taken on a file
// whose name a rename or a removal has taken away holds nothing. `opened`,
// when given, gets the open file's status.
bool namesOpenFile(const std::filesystem::path& path, int fd, struct stat* opened = nullptr);

// Whether any session (of any program, this one included) has the file open.
// For a repair or a backup that needs to know the office is quiet.
bool fileInUse(const std::filesystem::path& path);

// The exclusive hold of a repair, while this object lives; held() is false
// when a session has the file open (or it cannot be opened).
class RepairHold {
public:
    explicit RepairHold(const std::filesystem::path& path);
    ~RepairHold();
    RepairHold(const RepairHold&) = delete;
    RepairHold& operator=(const RepairHold&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace meridock
