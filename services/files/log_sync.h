#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace meridock {

// The sessions of one machine that save into one database take turns at
// syncing its write-ahead log, and a session whose commit another session's
// sync already covers does not sync again: one flush of the disk then makes
// the commits of many sessions durable, instead of many flushes of one file
// at once.
//
// They share a small side file beside the database (NAME-sync), mapped into
// each session, with two counters: `committed`, the tickets given out, and
// `synced`, the last ticket known covered by a finished sync. After its
// commit a session takes a ticket t (committed + 1). It is covered once
// synced >= t: that value was set by a session that read `committed` as t
// or more, so after t was taken and so after our commit's frames were
// written, and then began its sync of the log, which finished. The turn
// (an open-file lock on the side file, which the kernel gives back when its
// holder dies) keeps the syncs one at a time: the holder reads `committed`,
// syncs, and sets `synced` to what it read. Why one sync of the log after a
// commit, by whichever session, makes it durable is at madeDurable in
// sqlite_engine.cpp.
//
// The turn is only ever a saving: a session that cannot have it within
// kTurnWait (its holder stopped, say), or whose side file cannot be made,
// syncs the log itself. A side file found short, foreign or with counters
// that cannot be (synced beyond committed) is never trusted: it is written
// afresh under the turn, and a ticket is covered only by a sync that one of
// the sessions made after the ticket was taken.
//
// At rest there is no side file: each session holds a shared lock on it
// while it uses it, and at every close the file is removed if no session
// holds it (one a killed session left, too).
class SharedLogSync {
public:
    struct Ticket {
        uint64_t number = 0;
    };

    // Joins the side file of the database at `database` (made, with the
    // permissions `mode`, when it is not there); null when it cannot be
    // made or used, and then every save syncs on its own.
    static std::unique_ptr<SharedLogSync> join(const std::filesystem::path& database, mode_t mode);
    ~SharedLogSync();
    SharedLogSync(const SharedLogSync&) = delete;
    SharedLogSync& operator=(const SharedLogSync&) = delete;

    // Taken after a commit, once its frames are written into the log.
    Ticket committed();
    // Returns once a sync that began after `ticket` was taken has finished:
    // 0 when another session's covers it, else what `sync`, run here,
    // returns (0 for done; a failed sync covers nothing).
    int durable(Ticket ticket, const std::function<int()>& sync);

    // After a session's close (and after its object here is gone): removes
    // the side file if no session uses it.
    static void removeIfUnused(const std::filesystem::path& database);
    static std::filesystem::path sideFile(const std::filesystem::path& database);

private:
    struct Counters;
    SharedLogSync(int fd, Counters* counters) : fd_(fd), counters_(counters) {}
    bool covered(Ticket ticket) const;

    int fd_;
    Counters* counters_;
};

}  // namespace meridock
