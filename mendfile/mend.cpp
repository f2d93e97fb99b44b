#include "mendfile/mend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "office/client_record.h"
#include "mendfile/page_salvage.h"
#include "services/base/office_file_names.h"
#include "services/files/file_names.h"
#include "services/files/indexed_file.h"
#include "services/files/read_only_uri.h"
#include "services/base/sync_directory.h"

namespace meridock::mend {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr int32_t kApplicationId = 0x4D444958;  // "MDIX", as the record file service marks its files
constexpr const char* kWorkFolder = "MENDFILE.WRK";  // copies while checking
constexpr const char* kFreshName = "MENDFILE.NEW";   // the fresh file until it takes the name

// The layout code the record file service keeps in the header's user version.
int32_t layoutCode(const IndexedFileShape& shape) {
    return static_cast<int32_t>((shape.keyLength & 0xFF) << 16 | (shape.recordLength & 0xFFFF));
}

// Whether another program holds SQLite's locks on the file (a running
// meridock keeps its files locked for its whole run).
bool heldByAnotherProgram(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;  // SQLite's lock bytes: pending, reserved, shared
    lock.l_len = 2 + 510;
    bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close(db); }
    // Opens for reading only without changing a byte of the file.
    bool openImmutable(const fs::path& path) {
        return sqlite3_open_v2(readOnlyUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                               nullptr) == SQLITE_OK;
    }
    bool openWritable(const fs::path& path) {
        return sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    }
    // The first column of the first row, or nothing when the statement fails.
    std::optional<std::string> value(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return std::nullopt;
        std::optional<std::string> result;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            result = text ? text : "";
        }
        sqlite3_finalize(statement);
        return result;
    }
};

std::string fileStart(const fs::path& path, size_t length) {
    std::string bytes(length, '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    bytes.resize(std::fread(bytes.data(), 1, length, f));
    std::fclose(f);
    return bytes;
}

int32_t headerNumber(const std::string& header, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(header[at + i]);
    return static_cast<int32_t>(value);
}

// What is wrong with the file, or nothing when it is sound: one of our files
// of this record layout whose every page checks out.
std::optional<std::string> damageOf(const fs::path& path, const IndexedFileShape& shape, size_t& records) {
    std::string header = fileStart(path, 100);
    if (header.size() < 100 || header.compare(0, kSqliteMagic.size(), kSqliteMagic) != 0)
        return "not a record file (its header is gone)";
    if (headerNumber(header, 68) != kApplicationId || headerNumber(header, 60) != layoutCode(shape))
        return "not a record file of this program or of another layout";
    Database check;
    if (!check.openImmutable(path)) return "cannot be opened";
    auto verdict = check.value("PRAGMA integrity_check(1)");
    if (!verdict) return "cannot be read";
    if (*verdict != "ok") return "damaged pages";
    auto count = check.value("SELECT count(*) FROM records");
    if (!count) return "its records cannot be counted";
    records = std::stoul(*count);
    return std::nullopt;
}

// A copy of the file with its log folded in, so that the page reader sees
// the last changes; the file itself is not touched.
fs::path foldedCopy(const fs::path& path, const fs::path& work) {
    fs::path copy = work / "folded.db";
    std::error_code error;
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
    fs::path log = path.string() + "-wal";
    if (!error && fs::exists(log)) {
        fs::copy_file(log, copy.string() + "-wal", fs::copy_options::overwrite_existing, error);
        Database fold;
        if (!error && fold.openWritable(copy))
            sqlite3_exec(fold.db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    return copy;
}

std::optional<fs::path> freeKeptName(const fs::path& path) {
    std::string stem = path.stem().string();
    for (int n = 1; n <= 99; ++n) {
        char extension[5];
        std::snprintf(extension, sizeof extension, n == 1 ? ".BAD" : ".B%02d", n);
        fs::path kept = path.parent_path() / (stem + extension);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(kept, error)) && !fs::exists(kept.string() + "-wal", error))
            return kept;
    }
    return std::nullopt;
}

// Writes the records into a fresh indexed file at `fresh` (a name in the
// folder, the current directory) through the record file service.
bool writeFresh(const std::string& fresh, const IndexedFileShape& shape,
                const std::map<std::string, std::string>& records) {
    IndexedFile file(fresh, shape.recordLength, 0, shape.keyLength);
    if (file.openUpdate() != status::kCreated) return false;
    bool written = true;
    for (const auto& [key, record] : records) written = file.write(record).ok() && written;
    return file.close().ok() && written;
}

// Runs with the folder as the current directory, as the record file service
// resolves names there.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }

private:
    fs::path previous_;
};

}  // namespace

std::vector<IndexedFileShape> officeFiles() {
    return {{std::string(kClientFileName), client::kLength}, {std::string(kMemoFileName), memo::kLength}};
}

MendResult mendFile(const fs::path& folder, const IndexedFileShape& shape) {
    using Outcome = MendResult::Outcome;
    MendResult result;
    InFolder inFolder(folder);
    fs::path path = resolveFileName(shape.name);
    std::error_code error;
    if (path.empty() || !fs::exists(fs::symlink_status(path, error))) return result;
    if (!fs::is_regular_file(path, error)) {
        result.outcome = Outcome::Failed;
        result.reason = "it is not a file";
        return result;
    }
    if (heldByAnotherProgram(path)) {
        result.outcome = Outcome::InUse;
        return result;
    }
    // A log left by a run that did not end is folded into a copy, so that
    // the check and the salvage see the last changes and the file itself is
    // not touched.
    fs::path work = fs::current_path() / kWorkFolder;
    fs::remove_all(work, error);
    bool logged = fs::exists(path.string() + "-wal", error);
    if (logged && !fs::create_directory(work, error)) {
        result.outcome = Outcome::Failed;
        result.reason = "no room for a working copy here";
        return result;
    }
    fs::path readable = logged ? foldedCopy(path, work) : path;
    auto damage = damageOf(readable, shape, result.records);
    if (!damage) {
        fs::remove_all(work, error);
        result.outcome = Outcome::Sound;
        return result;
    }
    result.reason = *damage;
    result.records = 0;
    PageSalvage salvage = salvagePages(readable, shape.recordLength, shape.keyLength);
    fs::remove_all(work, error);

    auto kept = freeKeptName(path);
    std::string fresh = kFreshName;
    fs::remove(fresh, error);
    if (!kept || !writeFresh(fresh, shape, salvage.records)) {
        fs::remove(fresh, error);
        result.outcome = Outcome::Failed;
        result.reason = kept ? "a fresh file cannot be written here" : "no free name to keep the damaged file under";
        return result;
    }
    // The damaged file gets its second name first, so that it is never gone;
    // then the fresh one takes the file's name in one step.
    bool done = ::link(path.c_str(), kept->c_str()) == 0;
    fs::path log = path.string() + "-wal";
    if (done && fs::exists(log, error)) done = ::rename(log.c_str(), (kept->string() + "-wal").c_str()) == 0;
    if (done) done = ::rename(fresh.c_str(), path.c_str()) == 0;
    if (!done) {
        fs::remove(fresh, error);
        if (fs::exists(path, error)) fs::remove(*kept, error);
        result.outcome = Outcome::Failed;
        result.reason = std::string("the files cannot be renamed: ") + std::strerror(errno);
        return result;
    }
    syncDirectory(path.parent_path());
    result.outcome = Outcome::Mended;
    result.records = salvage.records.size();
    result.unreadablePages = salvage.unreadablePages;
    result.keptAs = kept->filename().string();
    return result;
}

std::string MendResult::text(const std::string& name) const {
    switch (outcome) {
        case Outcome::Missing:
            return name + ": not there; meridock makes a new one when it starts.";
        case Outcome::Sound:
            return name + ": sound, " + std::to_string(records) + " records; left as it is.";
        case Outcome::Mended:
            return name + ": " + reason + "; " + std::to_string(records) + " records saved into a new " +
                   name + ", " + std::to_string(unreadablePages) +
                   " pages could not be read; the damaged file is kept as " + keptAs + ".";
        case Outcome::InUse:
            return name + ": in use by a running meridock; leave it first, then run MENDFILE again.";
        case Outcome::Failed:
            return name + ": cannot be mended (" + reason + "); nothing was changed.";
    }
    return name;
}

}  // namespace meridock::mend
