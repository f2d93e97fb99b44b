// When a change of the SQLite engine is reported made, the write-ahead log
// has been synced after the last frame written into it (by this session or,
// for sessions saving at once, another one); a sync that fails is a failed
// change. The disk is watched through a file system layer put in
// front of SQLite's own for the test: it notes every write and sync of a
// "-wal" file, and can make the syncs fail.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/base/fixed_text.h"
#include "services/files/indexed_file.h"
#include "services/files/record_file_testing.h"
#include "services/testing.h"

namespace meridock {
namespace {

using testing::kRecordLength;
using testing::record;

// Every default, for the current directory.
const Settings kDefaults;

// What the log saw: 'w' a write, 's' a sync, in order.
std::string logEvents;
bool failLogSyncs = false;

// With sessions in several threads: what the log saw and what they
// reported, in one order, each with its thread: 'w' a write of the log, 'b'
// and 'e' the beginning and the end of a sync, 'r' a change reported made.
struct Event {
    char kind;
    std::thread::id thread;
};
std::atomic<bool> watchingThreads = false;
std::mutex threadEventsMutex;
std::vector<Event> threadEvents;

void note(char kind) {
    std::lock_guard<std::mutex> lock(threadEventsMutex);
    threadEvents.push_back({kind, std::this_thread::get_id()});
}

// A file of the watching layer: the real file follows it in the same block.
struct WatchedFile {
    sqlite3_file base;
    bool isLog;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

WatchedFile* watched(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file); }
sqlite3_file* real(sqlite3_file* file) { return watched(file)->real(); }

int watchedClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int watchedRead(sqlite3_file* f, void* to, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), to, amount, offset);
}
int watchedWrite(sqlite3_file* f, const void* from, int amount, sqlite3_int64 offset) {
    if (watched(f)->isLog && watchingThreads) note('w');
    else if (watched(f)->isLog) logEvents += 'w';
    return real(f)->pMethods->xWrite(real(f), from, amount, offset);
}
int watchedTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int watchedSync(sqlite3_file* f, int flags) {
    if (watched(f)->isLog && watchingThreads) {
        note('b');
        int code = real(f)->pMethods->xSync(real(f), flags);
        if (code == SQLITE_OK) note('e');
        return code;
    }
    if (watched(f)->isLog) {
        if (failLogSyncs) return SQLITE_IOERR_FSYNC;
        logEvents += 's';
    }
    return real(f)->pMethods->xSync(real(f), flags);
}
int watchedFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int watchedLock(sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); }
int watchedUnlock(sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); }
int watchedCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int watchedFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int watchedSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int watchedDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int watchedShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** at) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, at);
}
int watchedShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void watchedShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int watchedShmUnmap(sqlite3_file* f, int deleting) { return real(f)->pMethods->xShmUnmap(real(f), deleting); }
int watchedFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** at) {
    return real(f)->pMethods->xFetch(real(f), offset, amount, at);
}
int watchedUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* at) {
    return real(f)->pMethods->xUnfetch(real(f), offset, at);
}

const sqlite3_io_methods kWatchedMethods = {
    3,
    watchedClose,
    watchedRead,
    watchedWrite,
    watchedTruncate,
    watchedSync,
    watchedFileSize,
    watchedLock,
    watchedUnlock,
    watchedCheckReservedLock,
    watchedFileControl,
    watchedSectorSize,
    watchedDeviceCharacteristics,
    watchedShmMap,
    watchedShmLock,
    watchedShmBarrier,
    watchedShmUnmap,
    watchedFetch,
    watchedUnfetch,
};

sqlite3_vfs* underlying = nullptr;

int watchedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    WatchedFile* w = watched(file);
    w->base.pMethods = nullptr;
    w->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    int code = underlying->xOpen(underlying, name, w->real(), flags, outFlags);
    if (w->real()->pMethods) w->base.pMethods = &kWatchedMethods;
    return code;
}

// The watching layer as the default file system while it lives.
class WatchedDisk {
public:
    WatchedDisk() {
        underlying = sqlite3_vfs_find(nullptr);
        vfs_ = *underlying;
        vfs_.szOsFile = int(sizeof(WatchedFile)) + underlying->szOsFile;
        vfs_.zName = "watched-disk";
        vfs_.xOpen = watchedOpen;
        sqlite3_vfs_register(&vfs_, 1);
        logEvents.clear();
        failLogSyncs = false;
    }
    ~WatchedDisk() {
        sqlite3_vfs_unregister(&vfs_);
        failLogSyncs = false;
    }

private:
    sqlite3_vfs vfs_{};
};

// A file holding A and B ("first"), open, on the watched disk.
class SqliteDurabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(file.openUpdate(), status::kCreated);
        ASSERT_EQ(file.write(record("A", "first")), status::kSuccess);
        ASSERT_EQ(file.write(record("B", "first")), status::kSuccess);
    }

    testing::OfficeFolder folder;
    WatchedDisk disk;
    IndexedFile file{"MERIDOCK.DAT", kDefaults, kRecordLength};
};

// One change made on that file, and what is on file after it.
struct Change {
    const char* what;
    std::function<FileStatus(IndexedFile&)> make;
    const char* after;  // the records as "KEY=body;"
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.what; }

const Change kChanges[] = {
    {"write", [](IndexedFile& f) { return f.write(record("C", "new")); }, "A=first;B=first;C=new;"},
    {"rewrite", [](IndexedFile& f) { return f.rewrite(record("A", "changed")); }, "A=changed;B=first;"},
    {"checked rewrite", [](IndexedFile& f) { return f.rewrite(record("A", "changed"), record("A", "first")); },
     "A=changed;B=first;"},
    {"delete", [](IndexedFile& f) { return f.deleteRecord(record("A")); }, "B=first;"},
    {"checked delete", [](IndexedFile& f) { return f.deleteRecord(record("A"), record("A", "first")); },
     "B=first;"},
    {"change of key", [](IndexedFile& f) { return f.changeKey(record("Z", "moved"), record("A", "first")); },
     "B=first;Z=moved;"},
    {"batch",
     [](IndexedFile& f) {
         FileStatus begun = f.beginBatch();
         if (!begun.ok()) return begun;
         FileStatus written = f.write(record("C", "new"));
         return written.ok() ? f.commitBatch() : written;
     },
     "A=first;B=first;C=new;"},
};

class EveryChange : public SqliteDurabilityTest, public ::testing::WithParamInterface<Change> {
protected:
    std::string contents() {
        std::string out, rec;
        if (!file.start(IndexedFile::Relation::NotLess, record("")).ok()) return out;
        while (file.readNext(rec).ok())
            out += std::string(trimRight(rec.substr(0, 20))) + "=" + std::string(trimRight(rec.substr(20))) + ";";
        return out;
    }
};

// A change reported made was followed by a sync of the log after the last
// write into it.
TEST_P(EveryChange, IsReportedOnlyOnceTheLogIsSyncedAfterIt) {
    logEvents.clear();
    ASSERT_EQ(GetParam().make(file), status::kSuccess);
    ASSERT_NE(logEvents.find('w'), std::string::npos) << "the change wrote no log";
    EXPECT_EQ(logEvents.back(), 's') << logEvents;
    EXPECT_EQ(contents(), GetParam().after);
}

// A change whose sync fails is a failed change ('9'), though it is
// committed: this session and every other read it. The file works on once
// the disk does.
TEST_P(EveryChange, WhoseSyncFailsIsReportedFailedThoughCommitted) {
    failLogSyncs = true;
    FileStatus made = GetParam().make(file);
    EXPECT_EQ(made.first(), '9') << made.text();
    EXPECT_FALSE(file.lastReason().empty());
    failLogSyncs = false;
    EXPECT_EQ(contents(), GetParam().after);
    IndexedFile other("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_EQ(other.openUpdate(), status::kSuccess);
    EXPECT_EQ(file.write(record("D", "later")), status::kSuccess);
}

INSTANTIATE_TEST_SUITE_P(SqliteDurability, EveryChange, ::testing::ValuesIn(kChanges));

// The changes of a batch are synced once, at its commit.
TEST_F(SqliteDurabilityTest, ABatchSyncsTheLogOnlyAtItsCommit) {
    ASSERT_EQ(file.beginBatch(), status::kSuccess);
    logEvents.clear();
    ASSERT_EQ(file.write(record("C", "new")), status::kSuccess);
    ASSERT_EQ(file.rewrite(record("A", "changed")), status::kSuccess);
    ASSERT_EQ(file.changeKey(record("Z", "moved"), record("B", "first")), status::kSuccess);
    EXPECT_EQ(logEvents.find('s'), std::string::npos) << logEvents;
    ASSERT_EQ(file.commitBatch(), status::kSuccess);
    EXPECT_EQ(logEvents.back(), 's') << logEvents;
}

// A change that stores nothing keeps its own status while syncs fail.
TEST_F(SqliteDurabilityTest, AChangeThatStoresNothingKeepsItsStatus) {
    failLogSyncs = true;
    EXPECT_EQ(file.write(record("A", "again")), status::kDuplicateKey);
    EXPECT_EQ(file.rewrite(record("A", "changed"), record("A", "not as read")), status::kChangedMeanwhile);
    EXPECT_EQ(file.deleteRecord(record("Q")), status::kNoRecord);
}

// Sessions saving at once, each in a thread of its own: every change is
// reported made only after a sync of the log that began after the change's
// last write into the log and ended, whichever session made it.
TEST_F(SqliteDurabilityTest, ChangesOfSessionsSavingAtOnceAreReportedOnlyAfterASyncBegunAfterThem) {
    constexpr int kSessions = 4, kChangesEach = 150;
    threadEvents.clear();
    watchingThreads = true;
    std::atomic<int> failures = 0;
    std::vector<std::thread> sessions;
    for (int n = 0; n < kSessions; ++n)
        sessions.emplace_back([n, &failures] {
            IndexedFile mine("MERIDOCK.DAT", kDefaults, kRecordLength);
            if (!mine.openUpdate().ok()) return void(++failures);
            std::string key = "S" + std::to_string(n);
            for (int change = 0; change <= kChangesEach; ++change) {
                std::string changed = record(key, std::to_string(change));
                FileStatus made = change == 0 ? mine.write(changed) : mine.rewrite(changed);
                if (made.ok()) note('r');
                else ++failures;
            }
            if (!mine.close().ok()) ++failures;
        });
    for (std::thread& session : sessions) session.join();
    watchingThreads = false;
    EXPECT_EQ(failures, 0);

    struct Sync {
        size_t began, ended;
        std::thread::id thread;
    };
    std::vector<Sync> syncs;
    std::map<std::thread::id, size_t> begun;
    for (size_t at = 0; at < threadEvents.size(); ++at) {
        const Event& event = threadEvents[at];
        if (event.kind == 'b') begun[event.thread] = at;
        if (event.kind == 'e') syncs.push_back({begun[event.thread], at, event.thread});
    }
    int reported = 0, unsynced = 0, byAnother = 0;
    std::map<std::thread::id, size_t> lastWrite;
    for (size_t at = 0; at < threadEvents.size(); ++at) {
        const Event& event = threadEvents[at];
        if (event.kind == 'w') lastWrite[event.thread] = at;
        if (event.kind != 'r') continue;
        ++reported;
        ASSERT_TRUE(lastWrite.count(event.thread)) << "a change reported made wrote no log";
        size_t wrote = lastWrite[event.thread];
        bool synced = false, ownSync = false;
        for (const Sync& sync : syncs) {
            if (sync.began <= wrote || sync.ended >= at) continue;
            synced = true;
            ownSync = ownSync || sync.thread == event.thread;
        }
        if (!synced) ++unsynced;
        if (synced && !ownSync) ++byAnother;
    }
    EXPECT_EQ(reported, kSessions * (kChangesEach + 1));
    EXPECT_EQ(unsynced, 0);
    RecordProperty("changes_covered_by_another_session", byAnother);
}

}  // namespace
}  // namespace meridock
