#include "services/files/indexed_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "services/files/file_names.h"
#include "services/files/read_only_uri.h"
#include "services/base/sync_directory.h"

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
FileStatus checkHeader(const fs::path& path, int32_t layout) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES ? status::kIoError : status::kDamaged;
    struct stat info {};
    std::array<unsigned char, kHeaderSize> header{};
    bool readAll = ::fstat(fd, &info) == 0 &&
                   ::pread(fd, header.data(), header.size(), 0) == ssize_t(header.size());
    ::close(fd);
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

// Settings of every connection: one program holds the file (no shared-memory
// side file), a write is durable when it returns (the log is synced at every
// commit), and the last close folds the log back into the file.
int configure(sqlite3* db) {
    int code = execute(db,
                       "PRAGMA locking_mode=EXCLUSIVE;"
                       "PRAGMA synchronous=FULL;"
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
        if (code == SQLITE_OK) code = configure(db);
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

}  // namespace

struct IndexedFile::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* remove = nullptr;
    // Key-order scans: from a key (>=, <=) and past a key (>, <).
    sqlite3_stmt* forwardFrom = nullptr;
    sqlite3_stmt* forwardAfter = nullptr;
    sqlite3_stmt* backwardFrom = nullptr;
    sqlite3_stmt* backwardBefore = nullptr;

    // The position: on a key not yet read (after open or start), just past
    // the key last read, or none (after a start that found nothing).
    enum class Position { None, On, LastRead };
    Position position = Position::None;
    std::string positionKey;

    // A scan left running between reads, so that reading on in the same
    // direction is one step instead of a new search. `pending`: its current
    // row has not been returned yet. Any write, start or close ends it first.
    sqlite3_stmt* scan = nullptr;
    bool scanForward = true;
    bool pending = false;

    ~Impl() { finalizeAll(); }

    void endScan() {
        if (scan) sqlite3_reset(scan);
        scan = nullptr;
        pending = false;
    }

    void finalizeAll() {
        endScan();
        for (sqlite3_stmt** statement : {&insert, &update, &remove, &forwardFrom, &forwardAfter,
                                         &backwardFrom, &backwardBefore}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    int prepareAll() {
        struct Statement {
            sqlite3_stmt** statement;
            const char* sql;
        };
        const Statement statements[] = {
            {&insert, "INSERT INTO records(key, record) VALUES(?1, ?2)"},
            {&update, "UPDATE records SET record = ?2 WHERE key = ?1"},
            {&remove, "DELETE FROM records WHERE key = ?1"},
            {&forwardFrom, "SELECT key, record FROM records WHERE key >= ?1 ORDER BY key"},
            {&forwardAfter, "SELECT key, record FROM records WHERE key > ?1 ORDER BY key"},
            {&backwardFrom, "SELECT key, record FROM records WHERE key <= ?1 ORDER BY key DESC"},
            {&backwardBefore, "SELECT key, record FROM records WHERE key < ?1 ORDER BY key DESC"},
        };
        for (const Statement& s : statements) {
            int code = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr);
            if (code != SQLITE_OK) return code;
        }
        return SQLITE_OK;
    }

    // Starts a scan at `key` and steps to its first row.
    int beginScan(sqlite3_stmt* statement, bool forward, std::string_view key) {
        endScan();
        sqlite3_bind_blob(statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        int code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            scan = statement;
            scanForward = forward;
            pending = true;
        } else {
            sqlite3_reset(statement);
        }
        return code;
    }

    // Reads the first and the last record, which walks the index from its
    // root to both ends: a damaged file is mostly found here, at the open.
    int probeEnds(size_t keyLength) {
        for (auto [statement, key] : {std::pair{forwardFrom, std::string()},
                                      std::pair{backwardFrom, std::string(keyLength + 1, '\xFF')}}) {
            int code = beginScan(statement, true, key);
            endScan();
            if (code != SQLITE_ROW && code != SQLITE_DONE) return code;
        }
        return SQLITE_OK;
    }

    std::string_view rowKey() const {
        return {static_cast<const char*>(sqlite3_column_blob(scan, 0)),
                size_t(sqlite3_column_bytes(scan, 0))};
    }

    // One read in a direction: the row is taken from the running scan when it
    // goes that way, else a new scan starts from the position.
    FileStatus read(bool forward, std::string& record, size_t recordLength) {
        if (position == Position::None) return status::kEndOfFile;
        if (scan && scanForward == forward && !pending) {
            int code = sqlite3_step(scan);
            if (code != SQLITE_ROW) {
                endScan();
                return code == SQLITE_DONE ? status::kEndOfFile : statusFor(code);
            }
            pending = true;
        }
        if (!(scan && scanForward == forward)) {
            bool from = position == Position::On;
            sqlite3_stmt* statement = forward ? (from ? forwardFrom : forwardAfter)
                                              : (from ? backwardFrom : backwardBefore);
            int code = beginScan(statement, forward, positionKey);
            if (code != SQLITE_ROW) return code == SQLITE_DONE ? status::kEndOfFile : statusFor(code);
        }
        positionKey.assign(rowKey());
        position = Position::LastRead;
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(scan, 1));
        record.assign(bytes ? bytes : "", size_t(sqlite3_column_bytes(scan, 1)));
        record.resize(recordLength, ' ');
        pending = false;
        return status::kSuccess;
    }

    // Runs a write statement on the key and the record; the number of rows it
    // touched, or -1 with `code` set when it failed.
    int change(sqlite3_stmt* statement, std::string_view key, std::string_view record, int& code) {
        endScan();  // an open scan would hold the transaction open past this write
        sqlite3_bind_blob(statement, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (sqlite3_bind_parameter_count(statement) >= 2)
            sqlite3_bind_blob(statement, 2, record.data(), int(record.size()), SQLITE_STATIC);
        code = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return code == SQLITE_DONE ? sqlite3_changes(db) : -1;
    }
};

IndexedFile::IndexedFile(std::string name, size_t recordLength, size_t keyOffset, size_t keyLength)
    : name_(std::move(name)), recordLength_(recordLength), keyOffset_(keyOffset), keyLength_(keyLength) {}

IndexedFile::~IndexedFile() = default;

bool IndexedFile::isOpen() const { return impl_ != nullptr; }

FileStatus IndexedFile::openUpdate() {
    if (impl_) return last_ = status::kAlreadyOpen;
    fs::path path = resolveFileName(name_);
    int32_t layout = layoutCode(recordLength_, keyOffset_, keyLength_);
    FileStatus opened = status::kSuccess;
    std::error_code error;
    if (path.empty()) return last_ = status::kIoError;
    if (!fs::exists(fs::symlink_status(path, error))) {
        opened = createFile(path, layout);
        if (!opened.ok()) return last_ = opened;
    }
    if (opened == status::kSuccess) {
        FileStatus header = checkHeader(path, layout);
        if (!header.ok()) return last_ = header;
    }

    auto impl = std::make_unique<Impl>();
    int code = sqlite3_open_v2(path.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    if (code == SQLITE_OK) code = configure(impl->db);
    // Takes the lock now, so that a second program is refused at its open.
    if (code == SQLITE_OK) code = execute(impl->db, "BEGIN IMMEDIATE; COMMIT;");
    if (statusFor(code) == status::kIoError && !fs::exists(path.string() + "-wal", error)) {
        // The folder or the file may not be written: the records can still
        // be read, and every write, rewrite and delete fails with "90".
        impl = std::make_unique<Impl>();
        code = sqlite3_open_v2(readOnlyUri(path).c_str(), &impl->db,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    if (code == SQLITE_OK) code = impl->prepareAll();
    if (code == SQLITE_OK) code = impl->probeEnds(keyLength_);
    if (code != SQLITE_OK) return last_ = statusFor(code);
    impl->position = Impl::Position::On;  // before the first record
    impl->positionKey.clear();
    impl_ = std::move(impl);
    return last_ = opened;
}

FileStatus IndexedFile::close() {
    if (!impl_) return last_ = status::kNotOpen;
    impl_->endScan();
    impl_.reset();
    return last_ = status::kSuccess;
}

namespace {

// The key span of a record area, filled with spaces where the area is short.
std::string_view keyOf(std::string_view record, size_t offset, size_t length, std::string& buffer) {
    if (record.size() >= offset + length) return record.substr(offset, length);
    buffer.assign(record.substr(std::min(offset, record.size())));
    buffer.resize(length, ' ');
    return buffer;
}

std::string_view fitted(std::string_view record, size_t length, std::string& buffer) {
    if (record.size() == length) return record;
    buffer.assign(record.substr(0, std::min(length, record.size())));
    buffer.resize(length, ' ');
    return buffer;
}

}  // namespace

FileStatus IndexedFile::start(Relation relation, std::string_view record) {
    if (!impl_) return last_ = status::kNotOpen;
    std::string buffer;
    std::string_view key = keyOf(record, keyOffset_, keyLength_, buffer);
    Impl& f = *impl_;
    f.position = Impl::Position::None;
    int code = SQLITE_DONE;
    switch (relation) {
        case Relation::Equal:
        case Relation::NotLess:
            code = f.beginScan(f.forwardFrom, true, key);
            if (code == SQLITE_ROW && relation == Relation::Equal && f.rowKey() != key) {
                f.endScan();
                code = SQLITE_DONE;
            }
            break;
        case Relation::Greater:
            code = f.beginScan(f.forwardAfter, true, key);
            break;
        case Relation::Less:
            code = f.beginScan(f.backwardBefore, false, key);
            break;
    }
    if (code != SQLITE_ROW) return last_ = code == SQLITE_DONE ? status::kNoRecord : statusFor(code);
    f.position = Impl::Position::On;
    f.positionKey.assign(f.rowKey());
    return last_ = status::kSuccess;
}

FileStatus IndexedFile::readNext(std::string& record) {
    if (!impl_) return last_ = status::kNotOpen;
    return last_ = impl_->read(true, record, recordLength_);
}

FileStatus IndexedFile::readPrevious(std::string& record) {
    if (!impl_) return last_ = status::kNotOpen;
    return last_ = impl_->read(false, record, recordLength_);
}

FileStatus IndexedFile::write(std::string_view record) {
    if (!impl_) return last_ = status::kNotOpen;
    std::string keyBuffer, recordBuffer;
    record = fitted(record, recordLength_, recordBuffer);
    int code = SQLITE_OK;
    if (impl_->change(impl_->insert, keyOf(record, keyOffset_, keyLength_, keyBuffer), record, code) >= 0)
        return last_ = status::kSuccess;
    if ((code & 0xFF) == SQLITE_CONSTRAINT) return last_ = status::kDuplicateKey;
    return last_ = statusFor(code);
}

FileStatus IndexedFile::rewrite(std::string_view record) {
    if (!impl_) return last_ = status::kNotOpen;
    std::string keyBuffer, recordBuffer;
    record = fitted(record, recordLength_, recordBuffer);
    int code = SQLITE_OK;
    int changed = impl_->change(impl_->update, keyOf(record, keyOffset_, keyLength_, keyBuffer), record, code);
    if (changed < 0) return last_ = statusFor(code);
    return last_ = changed == 0 ? status::kNoRecord : status::kSuccess;
}

FileStatus IndexedFile::deleteRecord(std::string_view record) {
    if (!impl_) return last_ = status::kNotOpen;
    std::string keyBuffer;
    int code = SQLITE_OK;
    int changed = impl_->change(impl_->remove, keyOf(record, keyOffset_, keyLength_, keyBuffer), {}, code);
    if (changed < 0) return last_ = statusFor(code);
    return last_ = changed == 0 ? status::kNoRecord : status::kSuccess;
}

}  // namespace meridock
