#include "mendfile/mend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "clients/sort_key.h"
#include "mendfile/page_salvage.h"
#include "office/client_record.h"
#include "services/base/fixed_text.h"
#include "services/base/office_file_names.h"
#include "services/base/settings.h"
#include "services/base/sync_directory.h"
#include "services/files/file_hold.h"
#include "services/files/file_names.h"
#include "services/files/indexed_file.h"
#include "services/files/read_only_uri.h"

namespace meridock::mend {
namespace fs = std::filesystem;
namespace {

using Outcome = MendResult::Outcome;

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr int32_t kApplicationId = 0x4D444958;  // "MDIX", as the record file service marks its files
constexpr const char* kWorkFolder = "MENDFILE.WRK";  // copies while checking
// The fresh files until they take the files' names, one for each office file.
constexpr const char* kFreshNames[] = {"MENDFILE.NW1", "MENDFILE.NW2"};
// Side files of a database that belong with it when it is kept aside.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-sync"};

// The layout code the record file service keeps in the header's user version.
int32_t layoutCode(const IndexedFileShape& shape) {
    return static_cast<int32_t>((shape.keyLength & 0xFF) << 16 | (shape.recordLength & 0xFFFF));
}

// Whether a program holds SQLite's own locks on the file.
bool sqliteLockHeld(const fs::path& path) {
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

struct Statement {
    sqlite3_stmt* statement = nullptr;
    ~Statement() { sqlite3_finalize(statement); }
};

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
        Statement s;
        if (sqlite3_prepare_v2(db, sql, -1, &s.statement, nullptr) != SQLITE_OK) return std::nullopt;
        if (sqlite3_step(s.statement) != SQLITE_ROW) return std::nullopt;
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s.statement, 0));
        return text ? text : "";
    }
};

std::string blobColumn(sqlite3_stmt* statement, int column) {
    auto bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return bytes ? std::string(bytes, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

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

// A copy of the file with its log folded in, so that the checks see the last
// changes; the file itself is not touched.
fs::path foldedCopy(const fs::path& path, const fs::path& work) {
    fs::path copy = work / (path.filename().string() + ".folded");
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
        bool taken = fs::exists(fs::symlink_status(kept, error));
        for (const char* side : kSideFiles) taken = taken || fs::exists(kept.string() + side, error);
        if (!taken) return kept;
    }
    return std::nullopt;
}

// The records of one file as this run reads them: the rows of a sound
// database, or what could be salvaged from a damaged one. Keys are the keys
// the records are filed under, which a crafted file can make differ from
// the key at the start of the record.
class FileRecords {
public:
    bool openSound(const fs::path& path) {
        return db_.openImmutable(path) &&
               sqlite3_prepare_v2(db_.db, "SELECT record FROM records WHERE key = ?1", -1, &find_.statement,
                                  nullptr) == SQLITE_OK;
    }
    void takeSalvaged(std::map<std::string, std::string> records) { salvaged_ = std::move(records); }

    bool has(const std::string& key) {
        if (!db_.db) return salvaged_.contains(key);
        sqlite3_reset(find_.statement);
        sqlite3_bind_blob(find_.statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        return sqlite3_step(find_.statement) == SQLITE_ROW;
    }
    std::optional<std::string> find(const std::string& key) {
        if (!db_.db) {
            auto at = salvaged_.find(key);
            return at == salvaged_.end() ? std::nullopt : std::optional<std::string>(at->second);
        }
        sqlite3_reset(find_.statement);
        sqlite3_bind_blob(find_.statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(find_.statement) != SQLITE_ROW) return std::nullopt;
        return blobColumn(find_.statement, 0);
    }
    // Every record in key order; false when the file could not be read to its end.
    bool each(const std::function<void(const std::string& key, const std::string& record)>& visit) {
        if (!db_.db) {
            for (const auto& [key, record] : salvaged_) visit(key, record);
            return true;
        }
        Statement all;
        if (sqlite3_prepare_v2(db_.db, "SELECT key, record FROM records ORDER BY key", -1, &all.statement,
                               nullptr) != SQLITE_OK)
            return false;
        int code;
        while ((code = sqlite3_step(all.statement)) == SQLITE_ROW)
            visit(blobColumn(all.statement, 0), blobColumn(all.statement, 1));
        return code == SQLITE_DONE;
    }

private:
    Database db_;
    Statement find_;
    std::map<std::string, std::string> salvaged_;
};

// What this run does to one file: the records that leave their key and
// those that are written in their place.
struct Changes {
    std::set<std::string> removed;
    std::map<std::string, std::string> added;
    bool any() const { return !removed.empty() || !added.empty(); }
};

std::string shown(std::string_view key) { return "\"" + std::string(trimRight(key)) + "\""; }

// A client is in its place when it is filed under its SORT-KEY and that is
// the key its NAME gives (a blank NAME gives none to check against).
std::string ownKey(const std::string& record) {
    ClientRecord client{record};
    std::string built = buildSortKey(client.get(client::kName), client.isCompany());
    return isBlank(built) ? std::string(client.sortKey()) : built;
}

// Plans the moves of misfiled clients (and their memos) and of memos whose
// SORT-KEY is not their key; one report line for each.
void planRefiling(FileRecords& clients, FileRecords* memos, Changes& clientChanges, Changes& memoChanges,
                  std::vector<std::string>& clientLines, std::vector<std::string>& memoLines, bool& readWhole) {
    struct Misfiled {
        std::string key, record, wanted;
    };
    std::vector<Misfiled> misfiled;
    readWhole = clients.each([&](const std::string& key, const std::string& record) {
        std::string wanted = ownKey(record);
        if (record.compare(0, 20, key) != 0 || wanted != key) misfiled.push_back({key, record, wanted});
    });
    std::set<std::string> taken;
    for (Misfiled& m : misfiled) {
        std::string target = m.wanted;
        if (target != m.key && (clients.has(target) || taken.contains(target))) target = m.key;
        taken.insert(target);
        ClientRecord moved{m.record};
        std::string name(trimRight(moved.get(client::kName)));
        std::string another = "its name gives " + shown(m.wanted) + ", the key of another client";
        if (target == m.key && m.record.compare(0, 20, m.key) == 0) {
            // As it was mended before: nothing better can be done.
            clientLines.push_back(name + ": left under " + shown(m.key) + " (" + another + ").");
            continue;
        }
        moved.set(client::kSortKey, target);
        clientChanges.removed.insert(m.key);
        clientChanges.added[target] = moved.bytes;
        std::string line = name + ": filed under " + shown(m.key) + " with the SORT-KEY " +
                           shown(m.record.substr(0, 20)) + "; now under " + shown(target);
        if (target != m.wanted) line += " (" + another + ")";
        clientLines.push_back(line + ".");
        if (!memos || target == m.key) continue;
        std::optional<std::string> memo = memos->find(m.key);
        if (!memo) continue;
        if (memos->has(target) && !memoChanges.removed.contains(target)) {
            memoLines.push_back("the memo filed under " + shown(m.key) + " stays there: " + shown(target) +
                                " has a memo already.");
            continue;
        }
        MemoRecord record{*memo};
        record.set(memo::kSortKey, target);
        memoChanges.removed.insert(m.key);
        memoChanges.added[target] = record.bytes;
        memoLines.push_back("the memo filed under " + shown(m.key) + " moved with its client to " +
                            shown(target) + ".");
    }
    if (!memos) return;
    memos->each([&](const std::string& key, const std::string& record) {
        if (record.compare(0, 20, key) == 0 || memoChanges.removed.contains(key)) return;
        MemoRecord memo{record};
        memo.set(memo::kSortKey, key);
        memoChanges.removed.insert(key);
        memoChanges.added[key] = memo.bytes;
        memoLines.push_back("the memo filed under " + shown(key) + " had the SORT-KEY " +
                            shown(record.substr(0, 20)) + "; it is now its own.");
    });
}

// Writes the records, less those removed and with those added, into a fresh
// indexed file of the office through the record file service; the count
// written.
std::optional<size_t> writeFresh(const std::string& fresh, const Settings& office, const IndexedFileShape& shape,
                                 FileRecords& records, const Changes& changes) {
    IndexedFile file(fresh, office, shape.recordLength, 0, shape.keyLength);
    if (file.openUpdate() != status::kCreated) return std::nullopt;
    // One commit for the whole file: it is not in place before it is whole.
    bool written = file.beginBatch().ok();
    size_t count = 0;
    records.each([&](const std::string& key, const std::string& record) {
        if (changes.removed.contains(key) || record.size() != shape.recordLength) return;
        written = file.write(record).ok() && written;
        ++count;
    });
    for (const auto& [key, record] : changes.added) {
        written = file.write(record).ok() && written;
        ++count;
    }
    written = written && file.commitBatch().ok();
    if (!file.close().ok() || !written) return std::nullopt;
    return count;
}

// One office file through the run.
struct OfficeFile {
    IndexedFileShape shape;
    fs::path path;
    MendResult result;
    // The exclusive hold that keeps every session out, from before the first
    // read; the fresh file's from when it is written.
    std::optional<RepairHold> held;
    FileRecords records;
    Changes changes;
    fs::path fresh;  // in the office folder, under one of kFreshNames
    std::optional<RepairHold> freshHeld;
    fs::path kept;
    bool exists() const { return !path.empty(); }
};

// Puts the fresh files in place of the old ones, all or none: first every
// old file gets its kept name (a second link, its side files moved along),
// then every fresh file takes its name. When a step fails, the steps made
// are undone in reverse.
bool replaceAll(std::vector<OfficeFile*>& files, std::string& reason) {
    struct Step {
        std::function<void()> undo;
    };
    std::vector<Step> made;
    // `error` is the errno of the failed call, taken before anything else runs.
    auto fail = [&](const char* what, int error) {
        reason = std::string(what) + ": " + std::strerror(error);
        for (auto step = made.rbegin(); step != made.rend(); ++step) step->undo();
        return false;
    };
    for (OfficeFile* f : files) {
        fs::path path = f->path, kept = f->kept;
        if (::link(path.c_str(), kept.c_str()) != 0) return fail("the old file cannot be kept", errno);
        made.push_back({[kept] { ::unlink(kept.c_str()); }});
        for (const char* side : kSideFiles) {
            std::string from = path.string() + side, to = kept.string() + side;
            if (::access(from.c_str(), F_OK) != 0) continue;
            if (::rename(from.c_str(), to.c_str()) != 0) return fail("the old file's log cannot be kept", errno);
            made.push_back({[from, to] { ::rename(to.c_str(), from.c_str()); }});
        }
    }
    for (OfficeFile* f : files) {
        fs::path path = f->path, kept = f->kept;
        if (::rename(f->fresh.c_str(), path.c_str()) != 0) return fail("the files cannot be renamed", errno);
        // Undone, the old file takes its name back from its kept name.
        made.push_back({[path, kept] { ::rename(kept.c_str(), path.c_str()); }});
    }
    return true;
}

}  // namespace

std::vector<IndexedFileShape> officeFiles() {
    return {{std::string(kClientFileName), client::kLength}, {std::string(kMemoFileName), memo::kLength}};
}

std::vector<MendResult> mendOffice(const Settings& office) {
    const fs::path& folder = office.folder();
    std::vector<IndexedFileShape> shapes = officeFiles();
    std::vector<OfficeFile> files(shapes.size());
    std::error_code error;
    auto results = [&] {
        std::vector<MendResult> out;
        for (OfficeFile& f : files) out.push_back(f.result);
        return out;
    };
    auto failAll = [&](Outcome others, const std::string& reason) {
        for (OfficeFile& f : files)
            if (f.exists() && f.result.outcome != Outcome::InUse && f.result.outcome != Outcome::Failed) {
                f.result = MendResult{};
                f.result.outcome = others;
                f.result.reason = reason;
            }
        return results();
    };

    // Every file is held before anything of the office is read.
    bool inUse = false;
    for (size_t i = 0; i < shapes.size(); ++i) {
        OfficeFile& f = files[i];
        f.shape = shapes[i];
        fs::path path = resolveFileName(f.shape.name, office);
        if (path.empty() || !fs::exists(fs::symlink_status(path, error))) continue;
        f.path = path;
        if (!fs::is_regular_file(fs::symlink_status(path, error))) {
            f.result.outcome = Outcome::Failed;
            f.result.reason = "it is not a file";
            return failAll(Outcome::Failed, "another file of the office cannot be mended");
        }
        f.held.emplace(path);
        if (!f.held->held() || sqliteLockHeld(path)) {
            f.result.outcome = Outcome::InUse;
            inUse = true;
        }
    }
    if (inUse) return failAll(Outcome::NotChecked, "");

    // A log left by a run that did not end is folded into a copy, so that
    // the checks see the last changes and the file itself is not touched.
    fs::path work = folder / kWorkFolder;
    fs::remove_all(work, error);
    struct RemoveWork {
        fs::path work;
        ~RemoveWork() {
            std::error_code ignored;
            fs::remove_all(work, ignored);
        }
    } removeWork{work};
    for (OfficeFile& f : files) {
        if (!f.exists()) continue;
        bool logged = fs::exists(f.path.string() + "-wal", error);
        if (logged && !fs::exists(work, error) && !fs::create_directory(work, error)) {
            f.result.outcome = Outcome::Failed;
            f.result.reason = "no room for a working copy here";
            return failAll(Outcome::Failed, "another file of the office cannot be mended");
        }
        fs::path readable = logged ? foldedCopy(f.path, work) : f.path;
        if (auto damage = damageOf(readable, f.shape, f.result.records)) {
            f.result.damaged = true;
            f.result.reason = *damage;
            PageSalvage salvage = salvagePages(readable, f.shape.recordLength, f.shape.keyLength);
            f.result.unreadablePages = salvage.unreadablePages;
            f.records.takeSalvaged(std::move(salvage.records));
        } else if (!f.records.openSound(readable)) {
            f.result.outcome = Outcome::Failed;
            f.result.reason = "cannot be read";
            return failAll(Outcome::Failed, "another file of the office cannot be mended");
        }
    }

    OfficeFile& clients = files[0];
    OfficeFile& memos = files[1];
    if (clients.exists()) {
        bool readWhole = true;
        std::vector<std::string> memoLines;
        planRefiling(clients.records, memos.exists() ? &memos.records : nullptr, clients.changes, memos.changes,
                     clients.result.refiled, memoLines, readWhole);
        memos.result.refiled.insert(memos.result.refiled.end(), memoLines.begin(), memoLines.end());
        if (!readWhole) {
            clients.result.outcome = Outcome::Failed;
            clients.result.reason = "its records cannot be read to the end";
            return failAll(Outcome::Failed, "another file of the office cannot be mended");
        }
    }

    // Fresh files for those that need mending, each held from when it is
    // written until the office is left.
    std::vector<OfficeFile*> replaced;
    for (size_t i = 0; i < files.size(); ++i) {
        OfficeFile& f = files[i];
        if (!f.exists()) continue;
        if (!f.result.damaged && !f.changes.any()) {
            f.result.outcome = Outcome::Sound;
            continue;
        }
        if (!f.result.damaged) {
            size_t moved = f.changes.added.size();
            f.result.reason = moved == 1 ? "1 record was not filed under its own key"
                                         : std::to_string(moved) + " records were not filed under their own key";
        }
        auto kept = freeKeptName(f.path);
        f.fresh = folder / kFreshNames[i];
        fs::remove(f.fresh, error);
        std::optional<size_t> written;
        if (kept) written = writeFresh(kFreshNames[i], office, f.shape, f.records, f.changes);
        if (written) f.freshHeld.emplace(f.fresh);
        if (!written || !f.freshHeld->held()) {
            for (OfficeFile& other : files)
                if (!other.fresh.empty()) fs::remove(other.fresh, error);
            f.result.outcome = Outcome::Failed;
            f.result.reason = kept ? "a fresh file cannot be written here" : "no free name to keep the old file under";
            return failAll(Outcome::Failed, "another file of the office cannot be mended");
        }
        f.kept = *kept;
        f.result.records = *written;
        replaced.push_back(&f);
    }
    std::string reason;
    if (!replaceAll(replaced, reason)) {
        for (OfficeFile* f : replaced) fs::remove(f->fresh, error);
        replaced.front()->result.outcome = Outcome::Failed;
        replaced.front()->result.reason = reason;
        return failAll(Outcome::Failed, "another file of the office cannot be mended");
    }
    syncDirectory(folder);
    for (OfficeFile* f : replaced) {
        f->result.outcome = Outcome::Mended;
        f->result.keptAs = f->kept.filename().string();
    }
    return results();
}

std::string MendResult::text(const std::string& name) const {
    switch (outcome) {
        case Outcome::Missing:
            return name + ": not there; meridock makes a new one when it starts.";
        case Outcome::Sound:
            return name + ": sound, " + std::to_string(records) + " records; left as it is.";
        case Outcome::Mended:
            return name + ": " + reason + "; " + std::to_string(records) + " records saved into a new " + name +
                   (damaged ? ", " + std::to_string(unreadablePages) + " pages could not be read" : "") +
                   "; the " + (damaged ? "damaged" : "old") + " file is kept as " + keptAs + ".";
        case Outcome::InUse:
            return name + ": in use by a meridock or meridock-io session; nothing was changed. End every session "
                          "on this folder, then run MENDFILE again.";
        case Outcome::NotChecked:
            return name + ": not checked, as the office is in use; nothing was changed.";
        case Outcome::Failed:
            return name + ": cannot be mended (" + reason + "); nothing was changed.";
    }
    return name;
}

}  // namespace meridock::mend
