#include "services/files/sqlite_engine.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "services/base/sync_directory.h"
#include "services/files/file_hold.h"
#include "services/files/file_names.h"
#include "services/files/log_sync.h"
#include "services/files/read_only_uri.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

// Marks a database as one of our indexed files ("MDIX" in the header).
constexpr int32_t kApplicationId = 0x4D444958;
constexpr std::string_view kHeaderMagic{"SQLite format 3\0", 16};
constexpr size_t kHeaderSize = 100;

// The shape of the records is kept in the header's user version, so that a
// file of another record layout is refused instead of misread.
int32_t layoutCode(size_t recordLength, size_t keyOffset, size_t keyLength) {
    return static_cast<int32_t>((keyOffset & 0x7F) << 24 | (keyLength & 0xFF) << 16 |
                                (recordLength & 0xFFFF));
}

// SQLite result codes turn into statuses here and nowhere else.
FileStatus statusFor(int code) {
    switch (code & 0xFF) {
        case SQLITE_OK:
        case SQLITE_DONE:
        case SQLITE_ROW:
            return status::kSuccess;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return status::kLocked;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:  // a statement that does not fit the file: not our schema
            return status::kDamaged;
        default:  // SQLITE_FULL, SQLITE_IOERR, SQLITE_READONLY, SQLITE_CANTOPEN, ...
            return status::kIoError;
    }
}

uint32_t bigEndian(const unsigned char* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

// Looks at the file before SQLite does, so that a foreign or cut-off file is
// refused without being touched: the SQLite header, our application id, the
// record layout, and (when no write-ahead log is waiting to be recovered) a
// length that matches the page count in the header.
FileStatus checkHeader(int fd, const fs::path& path, int32_t layout) {
    struct stat info {};
    std::array<unsigned char, kHeaderSize> header{};
    bool readAll = ::fstat(fd, &info) == 0 &&
                   ::pread(fd, header.data(), header.size(), 0) == ssize_t(header.size());
    if (!S_ISREG(info.st_mode) || !readAll) return status::kDamaged;
    if (std::memcmp(header.data(), kHeaderMagic.data(), kHeaderMagic.size()) != 0)
        return status::kDamaged;
    if (int32_t(bigEndian(&header[68])) != kApplicationId) return status::kDamaged;
    if (int32_t(bigEndian(&header[60])) != layout) return status::kDamaged;

    uint32_t pageSize = uint32_t(header[16]) << 8 | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return status::kDamaged;
    std::error_code error;
    auto walSize = fs::file_size(path.string() + "-wal", error);
    if (!error && walSize > 0) return status::kSuccess;  // SQLite recovers the log first
    uint64_t size = uint64_t(info.st_size);
    if (size % pageSize != 0) return status::kDamaged;
    uint32_t pages = bigEndian(&header[28]);
    bool pagesValid = pages != 0 && bigEndian(&header[92]) == bigEndian(&header[24]);
    if (pagesValid && uint64_t(pages) * pageSize != size) return status::kDamaged;
    return status::kSuccess;
}

int execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Puts the database (SQLITE_FCNTL_FILE_POINTER) or its log
// (SQLITE_FCNTL_JOURNAL_POINTER) on the disk through SQLite's own file
// object, so that no descriptor of the file is opened or closed. A file that
// is not open cannot be vouched for: after a commit in WAL mode the log is.
int syncFile(sqlite3* db, int whichFile) {
    sqlite3_file* file = nullptr;
    int code = sqlite3_file_control(db, "main", whichFile, &file);
    if (code != SQLITE_OK) return code;
    if (!file || !file->pMethods) return SQLITE_IOERR_FSYNC;
    return file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
}

// How long a change waits for another session's change to finish.
constexpr auto kBusyWait = std::chrono::seconds(5);

// A wait for a lock: when it began and how long it may last.
struct LockWait {
    std::chrono::steady_clock::time_point began;
    std::chrono::steady_clock::duration limit = kBusyWait;
};

// The wait for the write lock: short steps of a random length, so that the
// sessions waiting take the lock soon after it is free and in no fixed
// order. (SQLite's own wait grows to steps of 100 ms, so that one session
// can lose to newcomers again and again.)
int waitForTheLock(void* lockWait, int attempt) {
    auto& wait = *static_cast<LockWait*>(lockWait);
    auto now = std::chrono::steady_clock::now();
    if (attempt == 0) wait.began = now;
    if (now - wait.began >= wait.limit) return 0;
    thread_local std::minstd_rand random{unsigned(::getpid())};
    std::this_thread::sleep_for(std::chrono::microseconds(50 + random() % 250));
    return 1;
}

// Settings of every connection: any number of sessions share the file
// through the write-ahead log (readers never wait for a writer, writers take
// turns), a write is durable when it returns (the engine syncs the log after
// each commit, see SqliteEngine::madeDurable), and the last close folds the log
// back into the file. `lockWait` lives as long as the connection.
int configure(sqlite3* db, LockWait* lockWait) {
    sqlite3_busy_handler(db, waitForTheLock, lockWait);
    // synchronous=NORMAL: a commit does not sync the log while it holds the
    // write lock; SQLite still syncs the log before every checkpoint, the
    // file after it, and a log's new header before the log is used again.
    int code = execute(db,
                       "PRAGMA synchronous=NORMAL;"
                       "PRAGMA cache_size=-16384;");
    if (code != SQLITE_OK) return code;
    sqlite3_stmt* mode = nullptr;
    code = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    if (code != SQLITE_OK) return code;
    code = sqlite3_step(mode);
    bool wal = code == SQLITE_ROW &&
               std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0))) == "wal";
    sqlite3_finalize(mode);
    if (code != SQLITE_ROW) return code;
    return wal ? SQLITE_OK : SQLITE_READONLY;
}

// Pages are read through a memory map from here on: another session's
// commit empties this session's page cache, and a mapped page costs no read
// to get back. The check of both ends at open reads before it: the map is
// made and its pages come in at the first read that needs them, and the
// ends' pages, seldom read again, cost a read each instead.
int mapFile(sqlite3* db) { return execute(db, "PRAGMA mmap_size=1073741824;"); }

// A new file is built under a temporary name and linked into place whole, so
// a file under the real name is always a complete one of ours.
FileStatus createFile(const fs::path& path, int32_t layout) {
    fs::path directory = path.parent_path();
    std::string temporary = (directory / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return status::kIoError;
    mode_t mask = ::umask(0);  // a new file gets the usual permissions, not mkstemp's
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (code == SQLITE_OK) {
        std::string setup = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                            ";PRAGMA user_version=" + std::to_string(layout) + ";";
        code = execute(db, setup.c_str());
        LockWait lockWait;
        if (code == SQLITE_OK) code = configure(db, &lockWait);
        if (code == SQLITE_OK)
            code = execute(db, "CREATE TABLE records(key BLOB PRIMARY KEY, record BLOB) WITHOUT ROWID");
    }
    int closed = sqlite3_close(db);
    if (code == SQLITE_OK) code = closed;
    FileStatus result = statusFor(code);
    if (result.ok() && ::link(temporary.c_str(), path.c_str()) != 0)
        result = errno == EEXIST ? status::kSuccess : status::kIoError;  // another program won
    else if (result.ok())
        result = syncDirectory(directory) ? status::kCreated : status::kIoError;
    ::unlink(temporary.c_str());
    std::error_code ignored;
    fs::remove(temporary + "-wal", ignored);
    return result;
}


// How long rows read ahead stand for the file: reads that follow each other
// within this time (a page of the browse list, a run reading on) come from
// one look at the file; a read after a pause looks again.
constexpr auto kReadAheadLife = std::chrono::milliseconds(10);
// The time the rows ahead are checked by, at every read: the coarse clock,
// which moves by a tick of a few milliseconds but costs a third of the fine
// one.
std::chrono::nanoseconds readAheadClock() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}
// Rows read ahead. A run is a start and the reads on from it (a lookup, a
// letter jump and its page, a long run of pages). A start reads as many rows
// as the run before it returned, at most kReadAhead: a lookup one row, a
// jump after a jump its page. Reading on past the rows ahead reads
// kReadAhead rows after a pause, and twice the last look (at most
// kMostAhead) while the reads follow each other at once, so that paging
// through the file comes from a few looks.
constexpr int kReadAhead = 32;
constexpr int kMostAhead = 256;

// The statements of the engine, each prepared at its first use in a session
// and kept for the next ones: an open prepares only what it uses.
enum Sql {
    kInsert,
    kUpdate,
    kUpdateAsRead,
    kRemove,
    kRemoveAsRead,
    kLookup,
    kBegin,
    kCommit,
    kRollback,
    kForwardFrom,  // key-order scans: from a key (>=, <=) and past a key (>, <)
    kForwardAfter,
    kBackwardFrom,
    kBackwardBefore,
    kSqlCount
};
constexpr const char* kSqlText[kSqlCount] = {
    "INSERT INTO records(key, record) VALUES(?1, ?2)",
    "UPDATE records SET record = ?2 WHERE key = ?1",
    "UPDATE records SET record = ?2 WHERE key = ?1 AND record = ?3",
    "DELETE FROM records WHERE key = ?1",
    "DELETE FROM records WHERE key = ?1 AND record = ?2",
    "SELECT record FROM records WHERE key = ?1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT key, record FROM records WHERE key >= ?1 ORDER BY key",
    "SELECT key, record FROM records WHERE key > ?1 ORDER BY key",
    "SELECT key, record FROM records WHERE key <= ?1 ORDER BY key DESC",
    "SELECT key, record FROM records WHERE key < ?1 ORDER BY key DESC",
};

// The SQLite engine. No transaction is left open between calls, so that
// another session's change is never held up and the log can always be
// folded back: a scan reads a few rows ahead and ends at once.
class SqliteEngine final : public RecordEngine {
public:
    SqliteEngine(std::string name, const RecordShape& shape, const Settings& settings)
        : name_(std::move(name)), shape_(shape), settings_(settings) {}
    ~SqliteEngine() override { finalizeAll(); }

    FileStatus open() override;
    FileStatus close() override {
        finalizeAll();
        return status::kSuccess;
    }
    FileStatus seek(Direction direction, bool including, std::string_view key, std::string& foundKey,
                    std::string& record) override;
    FileStatus read(std::string_view key, std::string& record) override;
    FileStatus write(std::string_view key, std::string_view record) override;
    FileStatus rewrite(std::string_view key, std::string_view record,
                       std::optional<std::string_view> asRead) override;
    FileStatus remove(std::string_view key, std::optional<std::string_view> asRead) override;
    FileStatus changeKey(std::string_view oldKey, std::string_view asRead, std::string_view newKey,
                         std::string_view record) override;
    FileStatus beginBatch() override { return step(kBegin); }
    FileStatus commitBatch() override {
        FileStatus committed = step(kCommit);
        if (!committed.ok() && !sqlite3_get_autocommit(db_)) rollBack();
        return madeDurable(committed);
    }
    FileStatus cancelBatch() override { return step(kRollback); }
    const std::string& reason() const override { return reason_; }

private:
    struct Row {
        std::string key, record;
    };

    // Begins, commits or cancels a batch; rows read ahead before are read
    // again after it.
    FileStatus step(Sql which) {
        aheadCount_ = 0;
        sqlite3_stmt* statement = nullptr;
        int code = prepared(which, statement);
        if (code == SQLITE_OK) code = sqlite3_step(statement);
        if (statement) sqlite3_reset(statement);
        return code == SQLITE_DONE ? status::kSuccess : failed(code);
    }
    FileStatus failed(int code);
    static int afterCommit(void* engine, sqlite3* db, const char* name, int frames);
    FileStatus madeDurable(FileStatus result);
    FileStatus refused(FileStatus status, std::string reason);
    int prepared(Sql which, sqlite3_stmt*& statement);
    void rollBack();
    int probeEnds();
    int fetch(Direction direction, bool including, std::string_view key, int rows);
    void finalizeAll();
    std::string_view column(sqlite3_stmt* statement, int n) const;
    int run(Sql which, std::string_view first, std::optional<std::string_view> second = {},
            std::optional<std::string_view> third = {});
    FileStatus whyUnchanged(std::string_view key);

    std::string name_;
    RecordShape shape_;
    const Settings& settings_;
    std::string reason_;
    std::shared_ptr<SessionHold> hold_;
    sqlite3* db_ = nullptr;
    // The turns at syncing the log with the other sessions, joined after
    // this session's first sync (see madeDurable).
    std::unique_ptr<SharedLogSync> sharedSync_;
    bool syncedOnce_ = false;
    LockWait lockWait_;
    // The log's length in frames at this session's last checkpoint.
    int checkpointedTo_ = 0;
    std::array<sqlite3_stmt*, kSqlCount> statements_{};

    // Rows read ahead in one direction, the one last returned (`current_`),
    // and whether the scan met the end of the file after the last of them.
    // Any change made here drops them.
    std::vector<Row> ahead_;
    size_t aheadCount_ = 0;
    size_t current_ = 0;
    bool aheadToEnd_ = false;
    Direction aheadDirection_ = Direction::Forward;
    std::chrono::nanoseconds aheadRead_{};
    // The run under way: the rows it returned, and whether it met the end
    // of the file (a run cut short there says nothing of the next one).
    int runRows_ = 0;
    bool runAtEnd_ = false;
    // The rows the next start reads: the length of the last whole run.
    int startRows_ = 1;
};

FileStatus SqliteEngine::failed(int code) {
    reason_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    return statusFor(code);
}

// A change is durable before it is reported made. The commit only appends
// the change's frames to the write-ahead log and gives the write lock back
// (synchronous=NORMAL); then, outside the lock, the log is synced after the
// commit: by this session, or by another session whose sync began after
// our commit (SharedLogSync, log_sync.h), so that the sessions saving at
// the same moment share one flush of the disk instead of each making its
// own at once or one behind the other.
//
// Why one sync after the commit is enough:
// - The log only grows between checkpoints, and a commit's frames follow
//   those of every commit before it. A sync of the log begun after our
//   commit (through SQLite's own file object, so it is the log SQLite
//   writes) puts our frames and every earlier frame on the disk; a commit
//   of another session after ours does no harm.
// - Another session's sync is of the same log: every session with the file
//   open has the one log file open (SQLite removes it only at the last
//   close, and the file is not replaced while sessions hold it), and its
//   sync began after our ticket, taken once our frames were written.
// - The folder: the first sync of each session's log object also syncs the
//   folder that holds the log (SQLite's unix file system does so for a log
//   it may have made). So each session's first sync is its own, and a
//   session syncs for others only after its own first one: the log's name
//   in the folder is on the disk before any sync is counted for another.
// - The log is only started again from its beginning once a checkpoint has
//   copied all of it into the file: SQLite syncs the log before it copies
//   and the file after, and syncs the new log header before new frames go
//   over old ones. A change whose frames were written over is in the synced
//   file by then, before any session's sync that covers it has ended; the
//   log's restart (its new header and the frames after it) happens in a
//   commit, so a sync begun after that commit covers it as any other.
// - Recovery after a power cut keeps the frames up to the last whole commit
//   whose checksums (chained from the log header) hold, so an unsynced
//   commit of another session after ours cannot take ours with it.
// A kill of the program between the commit and the sync loses nothing: the
// frames are in the kernel's copy of the log, and the change is on file
// although it was never reported; only a power cut or a crash of the
// machine in that gap can take it back, as it could before the commit.
//
// Inside a batch nothing is synced until commitBatch.
FileStatus SqliteEngine::madeDurable(FileStatus result) {
    if (!result.ok() || !sqlite3_get_autocommit(db_)) return result;
    auto syncLog = [this] { return syncFile(db_, SQLITE_FCNTL_JOURNAL_POINTER); };
    int code = SQLITE_OK;
    if (sharedSync_) {
        code = sharedSync_->durable(sharedSync_->committed(), syncLog);
    } else {
        code = syncLog();
        if (code == SQLITE_OK && !syncedOnce_) {
            syncedOnce_ = true;
            struct stat file {};
            if (::fstat(hold_->descriptor(), &file) == 0)
                sharedSync_ = SharedLogSync::join(sqlite3_db_filename(db_, "main"), file.st_mode & 0777);
        }
    }
    // A failed sync leaves the change committed: every session (this one
    // too) reads it, but it is not known to be on the disk and a power cut
    // may take it back. It is reported as a failed save (9x), not as done.
    return code == SQLITE_OK ? result : failed(code);
}

// Checkpoints, in place of SQLite's own (a copy of the log into the file
// after every commit once the log is 1000 frames long). SQLite starts the
// log again from its beginning only when a writer begins while all of it is
// in the file and no reader is in it; under steady work by many sessions
// that moment never comes, and the log grew by 100 MB in 8 s of 16 agents,
// every sync of it also writing its new length. So each session, after its
// commits:
// - copies the log into the file once 1000 frames have come since its last
//   copy (passive: nobody waits for it, and it stops at what a reader still
//   needs);
// - when the log is kRestartFrames long or more, then has it started again
//   from its beginning (a restart checkpoint): it takes the write lock,
//   copies what the passive copy left and waits for the readers still in
//   the log, each wait kRestartWait at most so that the saves are not held
//   up for long; a restart that does not come now comes after a later copy.
//   Before it the session syncs the file itself, outside the lock: a passive
//   copy that stops short of the log's end leaves the file unsynced, so the
//   restart's own sync of the file wrote every page copied since the last
//   restart, with the write lock held (50-60 ms in which no session could
//   save, under 16 agents); now it finds little left to write.
// The log then stays about kRestartFrames long and is written over in
// place. SQLite syncs the log before it copies frames and the file before
// the log starts again, so no checkpoint takes back a change.
constexpr int kCheckpointFrames = 1000;
constexpr int kRestartFrames = 4096;  // 16 MB of 4 KB pages
constexpr auto kRestartWait = std::chrono::milliseconds(10);

int SqliteEngine::afterCommit(void* engine, sqlite3* db, const char* name, int frames) {
    auto& self = *static_cast<SqliteEngine*>(engine);
    if (frames < self.checkpointedTo_) self.checkpointedTo_ = 0;  // another session restarted the log
    if (frames - self.checkpointedTo_ < kCheckpointFrames) return SQLITE_OK;
    int log = 0, copied = 0;
    int code = sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
    if (code == SQLITE_BUSY) return SQLITE_OK;  // another session's checkpoint: this one's next commit tries
    self.checkpointedTo_ = frames;
    if (code == SQLITE_OK && log >= kRestartFrames) {
        (void)syncFile(db, SQLITE_FCNTL_FILE_POINTER);  // only to make the restart short
        self.lockWait_.limit = kRestartWait;
        (void)sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        self.lockWait_.limit = kBusyWait;
    }
    // A checkpoint that could not be made leaves the log as it was: the
    // commit stands, and the next copy tries again.
    return SQLITE_OK;
}

FileStatus SqliteEngine::refused(FileStatus status, std::string reason) {
    reason_ = std::move(reason);
    return status;
}

void SqliteEngine::finalizeAll() {
    aheadCount_ = 0;
    for (sqlite3_stmt*& statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    std::string path = db_ ? sqlite3_db_filename(db_, "main") : "";
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    sharedSync_.reset();
    syncedOnce_ = false;
    if (!path.empty()) SharedLogSync::removeIfUnused(path);
    hold_.reset();  // only once the database has let go of the file
}

int SqliteEngine::prepared(Sql which, sqlite3_stmt*& statement) {
    statement = statements_[which];
    if (statement) return SQLITE_OK;
    int code = sqlite3_prepare_v3(db_, kSqlText[which], -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    statements_[which] = statement;
    return code;
}

// Ends the transaction under way, keeping none of it.
void SqliteEngine::rollBack() {
    sqlite3_stmt* rollback = nullptr;
    if (prepared(kRollback, rollback) != SQLITE_OK) return;
    sqlite3_step(rollback);
    sqlite3_reset(rollback);
}

// Reads up to `rows` rows of a scan from `key` into the rows ahead, in one
// transaction: SQLITE_ROW when there was one, SQLITE_DONE when none.
int SqliteEngine::fetch(Direction direction, bool including, std::string_view key, int rows) {
    bool forward = direction == Direction::Forward;
    sqlite3_stmt* statement = nullptr;
    int prepareCode = prepared(forward ? (including ? kForwardFrom : kForwardAfter)
                                       : (including ? kBackwardFrom : kBackwardBefore),
                               statement);
    if (prepareCode != SQLITE_OK) return prepareCode;
    sqlite3_bind_blob(statement, 1, key.data(), int(key.size()), SQLITE_STATIC);  // rebound at every scan
    aheadCount_ = 0;
    current_ = 0;
    aheadDirection_ = direction;
    int code = SQLITE_DONE;
    while (int(aheadCount_) < rows && (code = sqlite3_step(statement)) == SQLITE_ROW) {
        if (ahead_.size() <= aheadCount_) ahead_.emplace_back();
        Row& row = ahead_[aheadCount_++];
        row.key.assign(column(statement, 0));
        row.record.assign(column(statement, 1));
    }
    sqlite3_reset(statement);
    aheadToEnd_ = code == SQLITE_DONE;
    aheadRead_ = readAheadClock();
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        aheadCount_ = 0;
        return code;
    }
    return aheadCount_ > 0 ? SQLITE_ROW : SQLITE_DONE;
}

// Reads the first and the last record, which walks the index from its root
// to both ends: a damaged file is mostly found here, at the open.
int SqliteEngine::probeEnds() {
    for (auto [direction, key] : {std::pair{Direction::Forward, std::string()},
                                  std::pair{Direction::Backward, std::string(shape_.keyLength + 1, '\xFF')}}) {
        int code = fetch(direction, true, key, 1);
        if (code != SQLITE_ROW && code != SQLITE_DONE) return code;
    }
    aheadCount_ = 0;
    return SQLITE_OK;
}

std::string_view SqliteEngine::column(sqlite3_stmt* statement, int n) const {
    const char* bytes = static_cast<const char*>(sqlite3_column_blob(statement, n));
    return {bytes ? bytes : "", size_t(sqlite3_column_bytes(statement, n))};
}

FileStatus SqliteEngine::open() {
    fs::path path = resolveFileName(name_, settings_);
    int32_t layout = layoutCode(shape_.recordLength, shape_.keyOffset, shape_.keyLength);
    FileStatus opened = status::kSuccess;
    std::error_code error;
    if (path.empty()) return refused(status::kIoError, "no such folder");
    if (!fs::exists(fs::symlink_status(path, error))) {
        opened = createFile(path, layout);
        if (!opened.ok()) return refused(opened, "the file could not be made");
    }
    FileStatus held = SessionHold::take(path, hold_);
    if (held == status::kLocked) return refused(held, "the file is being repaired");
    if (!held.ok()) return refused(held, "the file cannot be read");
    if (opened == status::kSuccess) {
        FileStatus header = checkHeader(hold_->descriptor(), path, layout);
        if (!header.ok()) {
            hold_.reset();
            return refused(header, "not an indexed file of this kind, or damaged");
        }
    }

    int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code == SQLITE_OK) code = configure(db_, &lockWait_);
    if (code == SQLITE_OK) sqlite3_wal_hook(db_, afterCommit, this);
    // A write lock taken and given back: a file this user may not write is
    // found here. The check of both ends is read in the same transaction, so
    // that the open looks at the log once.
    if (code == SQLITE_OK) code = execute(db_, "BEGIN IMMEDIATE");
    if (code == SQLITE_OK) {
        code = probeEnds();
        int ended = execute(db_, code == SQLITE_OK ? "COMMIT" : "ROLLBACK");
        if (code == SQLITE_OK) code = ended;
    } else if (statusFor(code) == status::kIoError && !fs::exists(path.string() + "-wal", error)) {
        // The folder or the file may not be written: the records can still
        // be read, and every write, rewrite and delete fails with "90".
        sqlite3_close(db_);
        db_ = nullptr;
        code = sqlite3_open_v2(readOnlyUri(path).c_str(), &db_,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (code == SQLITE_OK) code = probeEnds();
    }
    if (code == SQLITE_OK) code = mapFile(db_);
    if (code != SQLITE_OK) {
        FileStatus result = failed(code);
        finalizeAll();
        return result;
    }
    return opened;
}

FileStatus SqliteEngine::seek(Direction direction, bool including, std::string_view key,
                              std::string& foundKey, std::string& record) {
    // From the rows ahead when the read is on the row last returned or the
    // one after it, else a new look at the file (see kReadAhead for how many
    // rows it reads).
    bool onCurrent = aheadCount_ > 0 && aheadDirection_ == direction && ahead_[current_].key == key;
    bool readingOn = onCurrent && !including;
    bool fresh = onCurrent && readAheadClock() - aheadRead_ < kReadAheadLife;
    if (!onCurrent) {  // a new run
        if (!runAtEnd_) startRows_ = std::clamp(runRows_, 1, kReadAhead);
        runRows_ = 0;
        runAtEnd_ = false;
    }
    if (fresh && readingOn && current_ + 1 == aheadCount_ && aheadToEnd_) {
        runAtEnd_ = true;
        return status::kEndOfFile;
    }
    if (fresh && (including || current_ + 1 < aheadCount_)) {
        if (readingOn) ++current_;
    } else {
        // Read on at speed past rows ahead that did not meet the end: the
        // last look got all it asked for, and the next asks twice that.
        int rows = !readingOn ? startRows_
                   : fresh    ? std::min(kMostAhead, std::max(kReadAhead, 2 * int(aheadCount_)))
                              : kReadAhead;
        int code = fetch(direction, including, key, rows);
        if (code == SQLITE_DONE) runAtEnd_ = true;
        if (code != SQLITE_ROW) return code == SQLITE_DONE ? status::kEndOfFile : failed(code);
    }
    if (!onCurrent || readingOn) ++runRows_;
    const Row& row = ahead_[current_];
    foundKey.assign(row.key);
    record.assign(row.record);
    return status::kSuccess;
}

// Binds the parameters of a statement.
void bind(sqlite3_stmt* statement, std::string_view first, std::optional<std::string_view> second,
          std::optional<std::string_view> third) {
    sqlite3_bind_blob(statement, 1, first.data(), int(first.size()), SQLITE_STATIC);
    if (second) sqlite3_bind_blob(statement, 2, second->data(), int(second->size()), SQLITE_STATIC);
    if (third) sqlite3_bind_blob(statement, 3, third->data(), int(third->size()), SQLITE_STATIC);
}

// Runs a change with its parameters bound, to its end: the last result code.
int SqliteEngine::run(Sql which, std::string_view first, std::optional<std::string_view> second,
                      std::optional<std::string_view> third) {
    sqlite3_stmt* statement = nullptr;
    int code = prepared(which, statement);
    if (code != SQLITE_OK) return code;
    bind(statement, first, second, third);
    code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code;
}

FileStatus SqliteEngine::read(std::string_view key, std::string& record) {
    sqlite3_stmt* lookup = nullptr;
    int code = prepared(kLookup, lookup);
    if (code != SQLITE_OK) return failed(code);
    bind(lookup, key, {}, {});
    code = sqlite3_step(lookup);
    if (code == SQLITE_ROW) record.assign(column(lookup, 0));
    sqlite3_reset(lookup);
    sqlite3_clear_bindings(lookup);
    if (code == SQLITE_ROW) return status::kSuccess;
    return code == SQLITE_DONE ? status::kNoRecord : failed(code);
}

// Why a checked change touched no row: the key is gone, or it holds another
// record than the one read.
FileStatus SqliteEngine::whyUnchanged(std::string_view key) {
    std::string stored;
    FileStatus found = read(key, stored);
    return found.ok() ? status::kChangedMeanwhile : found;
}

FileStatus SqliteEngine::write(std::string_view key, std::string_view record) {
    aheadCount_ = 0;
    int code = run(kInsert, key, record);
    if (code == SQLITE_DONE) return madeDurable(status::kSuccess);
    if ((code & 0xFF) == SQLITE_CONSTRAINT) return status::kDuplicateKey;
    return failed(code);
}

FileStatus SqliteEngine::rewrite(std::string_view key, std::string_view record,
                                 std::optional<std::string_view> asRead) {
    aheadCount_ = 0;
    int code = run(asRead ? kUpdateAsRead : kUpdate, key, record, asRead);
    if (code != SQLITE_DONE) return failed(code);
    if (sqlite3_changes(db_) > 0) return madeDurable(status::kSuccess);
    return asRead ? whyUnchanged(key) : status::kNoRecord;
}

FileStatus SqliteEngine::remove(std::string_view key, std::optional<std::string_view> asRead) {
    aheadCount_ = 0;
    int code = run(asRead ? kRemoveAsRead : kRemove, key, asRead);
    if (code != SQLITE_DONE) return failed(code);
    if (sqlite3_changes(db_) > 0) return madeDurable(status::kSuccess);
    return asRead ? whyUnchanged(key) : status::kNoRecord;
}

FileStatus SqliteEngine::changeKey(std::string_view oldKey, std::string_view asRead, std::string_view newKey,
                                   std::string_view record) {
    aheadCount_ = 0;
    // Inside a batch the change is a savepoint of the batch's transaction.
    const bool inBatch = !sqlite3_get_autocommit(db_);
    if (inBatch) {
        int code = execute(db_, "SAVEPOINT change_of_key");
        if (code != SQLITE_OK) return failed(code);
    } else {
        FileStatus begun = step(kBegin);
        if (!begun.ok()) return begun;
    }
    FileStatus result = status::kSuccess;
    int code = run(kRemoveAsRead, oldKey, asRead);
    if (code != SQLITE_DONE) {
        result = failed(code);
    } else if (sqlite3_changes(db_) == 0) {
        result = whyUnchanged(oldKey);
    } else {
        code = run(kInsert, newKey, record);
        if ((code & 0xFF) == SQLITE_CONSTRAINT) result = status::kDuplicateKey;
        else if (code != SQLITE_DONE) result = failed(code);
    }
    if (inBatch) {
        if (!result.ok()) execute(db_, "ROLLBACK TO change_of_key");
        execute(db_, "RELEASE change_of_key");
        return result;
    }
    if (result.ok()) {
        result = step(kCommit);
        if (result.ok()) return madeDurable(result);
    }
    if (!sqlite3_get_autocommit(db_)) rollBack();
    return result;
}

}  // namespace

std::unique_ptr<RecordEngine> makeSqliteEngine(const std::string& name, const RecordShape& shape,
                                               const Settings& settings) {
    return std::make_unique<SqliteEngine>(name, shape, settings);
}

}  // namespace meridock
