#include "io/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "services/base/sync_directory.h"
#include "services/files/file_hold.h"
#include "services/files/file_names.h"
#include "services/files/record_engine.h"

namespace meridock {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDatabases[] = {"MERIDOCK.DAT", "MERIMEMO.DAT"};
constexpr std::string_view kSideSuffixes[] = {"-wal", "-shm", "-journal", "-sync"};
// A writer holds the database for a moment at a time; the backup waits that long.
constexpr int kBusyMilliseconds = 10000;

bool syncFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Where a file is written until it is whole: a hidden name in the backup
// folder, renamed to its own name at the end.
fs::path partialName(const fs::path& folder, std::string_view name) {
    return folder / ("." + std::string(name) + ".partial");
}

bool isSideFile(const std::string& name) {
    for (std::string_view suffix : kSideSuffixes)
        if (name.ends_with(suffix)) return true;
    return false;
}

// The names the backup owes the user, as they were found in the office.
struct Plan {
    std::vector<std::string> databases;  // those of kDatabases that are there
    std::vector<std::string> others;
};

Plan planBackup(const Settings& settings) {
    Plan plan;
    std::vector<fs::path> databasePaths;
    for (std::string_view name : kDatabases) {
        fs::path path = resolveFileName(name, settings);
        std::error_code error;
        if (fs::is_regular_file(path, error)) {
            plan.databases.push_back(path.filename().string());
            databasePaths.push_back(fs::absolute(path, error));
        }
    }
    std::error_code error;
    for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.starts_with(".") || isSideFile(name) || !it->is_regular_file(kind)) continue;
        bool database = false;
        for (const fs::path& path : databasePaths) database = database || fs::equivalent(path, it->path(), kind);
        if (!database) plan.others.push_back(name);
    }
    return plan;
}

// One connection reads both databases in one read transaction, so that the
// two copies are taken at (nearly) the same moment and each from a single
// snapshot; the backup steps run inside that transaction.
class DatabaseCopier {
public:
    ~DatabaseCopier() {
        if (db_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
        }
    }

    // Opens the first database and attaches the rest; the message when it fails.
    std::optional<std::string> open(const std::vector<std::string>& names) {
        for (size_t n = 0; n < names.size(); ++n) {
            std::string schema = "db" + std::to_string(n);
            schemas_.push_back(schema);
            int code;
            if (n == 0) {
                code = sqlite3_open_v2(names[0].c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
                if (code == SQLITE_OK) code = sqlite3_busy_timeout(db_, kBusyMilliseconds);
                schemas_.back() = "main";
            } else {
                sqlite3_stmt* attach = nullptr;
                code = sqlite3_prepare_v2(db_, "ATTACH DATABASE ?1 AS ?2", -1, &attach, nullptr);
                if (code == SQLITE_OK) {
                    sqlite3_bind_text(attach, 1, names[n].c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(attach, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
                    code = sqlite3_step(attach);
                    if (code == SQLITE_DONE) code = SQLITE_OK;
                }
                sqlite3_finalize(attach);
            }
            if (code != SQLITE_OK) return names[n] + " cannot be opened: " + errorText(code);
        }
        if (int code = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); code != SQLITE_OK)
            return "the files cannot be read: " + errorText(code);
        // The first read of each fixes its snapshot.
        for (size_t n = 0; n < schemas_.size(); ++n) {
            std::optional<long long> records = count(schemas_[n]);
            if (!records) return names[n] + " cannot be read: " + errorText(sqlite3_errcode(db_));
            counts_.push_back(*records);
        }
        return std::nullopt;
    }

    long long records(size_t n) const { return counts_[n]; }

    // The n-th database into the file `to`; the message when it fails.
    std::optional<std::string> copy(size_t n, const fs::path& to) {
        // Made here, not by SQLite, which would give it 0644 whatever the
        // umask: the group may write a backup as it writes the office.
        int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::close(fd) != 0) return std::string("it could not be made");
        sqlite3* target = nullptr;
        int code = sqlite3_open_v2(to.c_str(), &target,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // A new file of our own: it needs no journal; it is synced before it is kept.
        if (code == SQLITE_OK) code = sqlite3_exec(target, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, schemas_[n].c_str());
            if (!backup) {
                code = sqlite3_errcode(target);
            } else {
                code = sqlite3_backup_step(backup, -1);
                int finished = sqlite3_backup_finish(backup);
                code = code == SQLITE_DONE ? finished : code;
            }
        }
        std::string reason = code == SQLITE_OK ? std::string() : errorText(code);
        if (sqlite3_close(target) != SQLITE_OK && reason.empty()) reason = "it could not be closed";
        if (reason.empty() && !syncFile(to)) reason = "it could not be written to the disk";
        if (reason.empty()) return std::nullopt;
        return reason;
    }

private:
    std::optional<long long> count(const std::string& schema) {
        sqlite3_stmt* statement = nullptr;
        std::string sql = "SELECT count(*) FROM \"" + schema + "\".records";
        std::optional<long long> result;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return result;
    }

    static std::string errorText(int code) { return sqlite3_errstr(code); }

    sqlite3* db_ = nullptr;
    std::vector<std::string> schemas_;
    std::vector<long long> counts_;
};

// The backup folder, new or empty; the message when it cannot be used.
std::optional<std::string> prepareFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) {
        if (!fs::create_directories(folder, error)) return folder.string() + " cannot be made: " + error.message();
        return std::nullopt;
    }
    if (!fs::is_directory(folder, error)) return folder.string() + " is not a folder";
    if (!fs::is_empty(folder, error) || error)
        return folder.string() + " is not empty; give a new folder, so that no earlier backup is written over";
    return std::nullopt;
}

// What was written goes again: a backup is whole or not there.
void removeWritten(const fs::path& folder, const std::vector<fs::path>& written) {
    std::error_code ignored;
    for (const fs::path& path : written) fs::remove(path, ignored);
    for (const fs::path& path : written) fs::remove(partialName(folder, path.filename().string()), ignored);
}

}  // namespace

int runBackup(const std::string& folderName, const Settings& settings, std::ostream& out, std::ostream& err) {
    const fs::path folder = folderName;
    if (officeServer(settings)) {
        err << "meridock-io: this office's files are on its database server; back them up there"
               " (pg_dump, see the README); nothing was backed up\n";
        return 2;
    }
    Plan plan = planBackup(settings);
    std::error_code error;
    if (!fs::is_regular_file(resolveFileName(kDatabases[0], settings), error)) {
        err << "meridock-io: there is no client file MERIDOCK.DAT in this folder; nothing was backed up\n";
        return 2;
    }
    if (auto problem = prepareFolder(folder)) {
        err << "meridock-io: " << *problem << "; nothing was backed up\n";
        return 2;
    }

    std::vector<fs::path> written;
    auto fail = [&](const std::string& what) {
        removeWritten(folder, written);
        err << "meridock-io: " << what << "; nothing was backed up\n";
        return 2;
    };

    // Held as every session holds them, so that a repair cannot start on
    // them midway; let go only after the copier has closed them.
    std::vector<std::shared_ptr<SessionHold>> holds(plan.databases.size());
    for (size_t n = 0; n < plan.databases.size(); ++n) {
        FileStatus held = SessionHold::take(fs::absolute(plan.databases[n]), holds[n]);
        if (held == status::kLocked) return fail("the files are being repaired (mendfile); try again when it has finished");
        if (!held.ok()) return fail(plan.databases[n] + " cannot be read (status " + held.text() + ")");
    }
    DatabaseCopier copier;
    if (auto problem = copier.open(plan.databases)) return fail(*problem);
    for (size_t n = 0; n < plan.databases.size(); ++n) {
        const std::string& name = plan.databases[n];
        fs::path partial = partialName(folder, name);
        written.push_back(folder / name);
        if (auto problem = copier.copy(n, partial)) return fail(name + " could not be copied: " + *problem);
        std::error_code error;
        fs::rename(partial, folder / name, error);
        if (error) return fail(name + " could not be kept: " + error.message());
    }
    for (const std::string& name : plan.others) {
        fs::path partial = partialName(folder, name);
        written.push_back(folder / name);
        std::error_code error;
        fs::copy_file(name, partial, fs::copy_options::overwrite_existing, error);
        if (error) {
            // A file that went away meanwhile (a letter deleted) is no fault.
            if (!fs::exists(name)) {
                written.pop_back();
                continue;
            }
            return fail(name + " could not be copied: " + error.message());
        }
        if (!syncFile(partial)) return fail(name + " could not be written to the disk");
        fs::rename(partial, folder / name, error);
        if (error) return fail(name + " could not be kept: " + error.message());
    }
    if (!syncDirectory(folder)) return fail("the folder " + folder.string() + " could not be written to the disk");

    long long clients = copier.records(0);
    long long memos = plan.databases.size() > 1 ? copier.records(1) : 0;
    size_t others = written.size() - plan.databases.size();
    out << clients << (clients == 1 ? " client, " : " clients, ") << memos << (memos == 1 ? " memo and " : " memos and ")
        << others << (others == 1 ? " other file" : " other files") << " backed up to " << folder.string() << '\n';
    return 0;
}

}  // namespace meridock
