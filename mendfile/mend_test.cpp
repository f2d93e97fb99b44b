#include "mendfile/mend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "clients/sort_key.h"
#include "office/client_record.h"
#include "services/base/fixed_text.h"
#include "services/files/indexed_file.h"
#include "services/testing.h"

namespace meridock::mend {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

namespace fs = std::filesystem;
using Outcome = MendResult::Outcome;

const IndexedFileShape kClients{"MERIDOCK.DAT", client::kLength};
const IndexedFileShape kMemos{"MERIMEMO.DAT", memo::kLength};

// The result for one file of a run over the whole office.
MendResult mendFile(const fs::path& folder, const IndexedFileShape& shape) {
    std::vector<MendResult> results = mendOffice(Settings::load(folder));
    return shape.name == kClients.name ? results[0] : results[1];
}

std::string clientRecord(int n) {
    ClientRecord record;
    record.set(client::kName, "Client number " + std::to_string(n));
    record.set(client::kSortKey, buildSortKey(record.get(client::kName), false));
    record.set(client::kTitle, "Mr.");
    return record.bytes;
}

// Writes clients 1..count through the record file service (one batch) and closes.
std::map<std::string, std::string> makeClientFile(int count) {
    IndexedFile file("MERIDOCK.DAT", kDefaults, client::kLength);
    EXPECT_TRUE(file.openUpdate().ok());
    EXPECT_TRUE(file.beginBatch().ok());
    std::map<std::string, std::string> records;
    for (int n = 1; n <= count; ++n) {
        std::string record = clientRecord(n);
        EXPECT_TRUE(file.write(record).ok());
        records[record.substr(0, 20)] = record;
    }
    EXPECT_TRUE(file.commitBatch().ok());
    EXPECT_TRUE(file.close().ok());
    return records;
}

// Every record of a file as the record file service reads it; the open
// status first.
std::pair<FileStatus, std::map<std::string, std::string>> readBack(const IndexedFileShape& shape) {
    IndexedFile file(shape.name, kDefaults, shape.recordLength);
    std::map<std::string, std::string> records;
    FileStatus opened = file.openUpdate();
    if (!opened.ok()) return {opened, records};
    std::string record(shape.recordLength, ' ');
    while (file.readNext(record).ok()) records[record.substr(0, 20)] = record;
    EXPECT_TRUE(file.close().ok());
    return {opened, records};
}

struct Page {
    long number;
    int cells;
};

// Pages of the records table of a type ("leaf" or "internal") from dbstat.
std::vector<Page> pagesOf(const std::string& file, const std::string& type) {
    sqlite3* db = nullptr;
    std::string uri = "file:" + file + "?immutable=1";  // no side files
    sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::string sql = "SELECT pageno, ncell FROM dbstat WHERE name = 'records' AND pagetype = '" + type + "'";
    std::vector<Page> pages;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            pages.push_back({sqlite3_column_int64(statement, 0), sqlite3_column_int(statement, 1)});
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return pages;
}

void smashPage(const std::string& file, long number, size_t pageSize = 4096) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp((number - 1) * long(pageSize));
    std::mt19937 random(number);
    for (size_t i = 0; i < pageSize; ++i) out.put(char(random()));
}

std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Mendfile, ASoundFileIsReportedAndLeftUntouched) {
    testing::OfficeFolder folder;
    makeClientFile(40);
    std::string before = bytesOf("MERIDOCK.DAT");
    auto modified = fs::last_write_time("MERIDOCK.DAT");
    MendResult result = mendFile(folder.path(), kClients);
    EXPECT_EQ(result.outcome, Outcome::Sound);
    EXPECT_EQ(result.records, 40u);
    EXPECT_EQ(result.text("MERIDOCK.DAT"), "MERIDOCK.DAT: sound, 40 records; left as it is.");
    EXPECT_EQ(bytesOf("MERIDOCK.DAT"), before);
    EXPECT_EQ(fs::last_write_time("MERIDOCK.DAT"), modified);
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"MERIDOCK.DAT"});
}

// The office folder named need not be the current directory: its files are
// found, checked and mended where they are, and the current directory stays
// as it was, with nothing of the run in it.
TEST(Mendfile, MendsTheFolderNamedFromAnotherCurrentDirectory) {
    testing::OfficeFolder here;
    auto original = makeClientFile(50);
    smashPage("MERIDOCK.DAT", 2);
    fs::create_directory("office");
    fs::rename("MERIDOCK.DAT", "office/meridock.dat");  // found without regard to case
    const Settings office = Settings::load("office");
    std::vector<MendResult> results = mendOffice(office);
    EXPECT_EQ(results[0].outcome, Outcome::Mended) << results[0].reason;
    EXPECT_EQ(results[0].keptAs, "meridock.BAD");
    EXPECT_EQ(results[1].outcome, Outcome::Missing);
    EXPECT_EQ(fs::current_path(), here.path());
    EXPECT_EQ(folderNames(here.path()), std::vector<std::string>{"office"});
    EXPECT_TRUE(here.exists("office/meridock.BAD"));
    IndexedFile mended("MERIDOCK.DAT", office, client::kLength);
    ASSERT_EQ(mended.openUpdate(), status::kSuccess);
    std::string record(client::kLength, ' ');
    size_t read = 0;
    while (mended.readNext(record).ok()) ++read;
    EXPECT_EQ(read, results[0].records);
    EXPECT_GT(read, 0u);
    EXPECT_LE(read, original.size());
}

TEST(Mendfile, AMissingFileIsLeftForMeridockToMake) {
    testing::OfficeFolder folder;
    MendResult result = mendFile(folder.path(), kMemos);
    EXPECT_EQ(result.outcome, Outcome::Missing);
    EXPECT_TRUE(folderNames(folder.path()).empty());
}

TEST(Mendfile, DamagedPagesLoseOnlyTheirOwnRecords) {
    testing::OfficeFolder folder;
    auto original = makeClientFile(3000);
    auto leaves = pagesOf("MERIDOCK.DAT", "leaf");
    auto interior = pagesOf("MERIDOCK.DAT", "internal");
    ASSERT_GT(leaves.size(), 100u);
    ASSERT_FALSE(interior.empty());
    // A leaf in the middle, the last leaf and an interior page.
    const Page smashed[] = {leaves[leaves.size() / 2], leaves.back(), interior.front()};
    int lost = 0;
    for (const Page& page : smashed) {
        smashPage("MERIDOCK.DAT", page.number);
        lost += page.cells;
    }
    std::string damaged = bytesOf("MERIDOCK.DAT");
    // The record file service finds the damage.
    {
        IndexedFile file("MERIDOCK.DAT", kDefaults, client::kLength);
        FileStatus opened = file.openUpdate();
        std::string record(client::kLength, ' ');
        FileStatus read = opened;
        while (read.ok()) read = file.readNext(record);
        EXPECT_EQ(read.text()[0], '9');
    }
    // A killed session's turns at syncing the log go with the damaged file.
    folder.write("MERIDOCK.DAT-sync", "left by a killed session");

    MendResult result = mendFile(folder.path(), kClients);
    EXPECT_EQ(result.outcome, Outcome::Mended);
    EXPECT_EQ(result.records, original.size() - lost);
    EXPECT_EQ(result.unreadablePages, 3u);
    EXPECT_EQ(result.keptAs, "MERIDOCK.BAD");
    EXPECT_EQ(result.text("MERIDOCK.DAT"),
              "MERIDOCK.DAT: damaged pages; " + std::to_string(original.size() - lost) +
                  " records saved into a new MERIDOCK.DAT, 3 pages could not be read; the damaged "
                  "file is kept as MERIDOCK.BAD.");
    EXPECT_EQ(bytesOf("MERIDOCK.BAD"), damaged);
    EXPECT_EQ(folderNames(folder.path()),
              (std::vector<std::string>{"MERIDOCK.BAD", "MERIDOCK.BAD-sync", "MERIDOCK.DAT"}));

    // The fresh file opens as meridock opens it, every record in it as it was.
    auto [opened, mended] = readBack(kClients);
    EXPECT_EQ(opened, status::kSuccess);
    EXPECT_EQ(mended.size(), result.records);
    for (const auto& [key, record] : mended) {
        ASSERT_TRUE(original.contains(key)) << key;
        EXPECT_EQ(record, original.at(key));
    }
    // Run again: sound now.
    EXPECT_EQ(mendFile(folder.path(), kClients).outcome, Outcome::Sound);
}

TEST(Mendfile, AFileThatIsNoDatabaseIsKeptAndReplacedByAnEmptyOne) {
    testing::OfficeFolder folder;
    folder.write("MERIMEMO.DAT", std::string(9000, '\x5a'));
    folder.write("MERIMEMO.BAD", "an older one");
    MendResult result = mendFile(folder.path(), kMemos);
    EXPECT_EQ(result.outcome, Outcome::Mended);
    EXPECT_EQ(result.records, 0u);
    EXPECT_EQ(result.keptAs, "MERIMEMO.B02");
    EXPECT_EQ(folder.read("MERIMEMO.B02"), std::string(9000, '\x5a'));
    EXPECT_EQ(folder.read("MERIMEMO.BAD"), "an older one");
    EXPECT_EQ(readBack(kMemos).first, status::kSuccess);
}

TEST(Mendfile, AFileOfAnotherLayoutIsKeptAside) {
    testing::OfficeFolder folder;
    {
        IndexedFile other("MERIMEMO.DAT", kDefaults, client::kLength);  // client records under the memo name
        ASSERT_TRUE(other.openUpdate().ok());
        ASSERT_TRUE(other.write(clientRecord(1)).ok());
        ASSERT_TRUE(other.close().ok());
    }
    MendResult result = mendFile(folder.path(), kMemos);
    EXPECT_EQ(result.outcome, Outcome::Mended);
    EXPECT_EQ(result.records, 0u);
    EXPECT_TRUE(folder.exists("MERIMEMO.BAD"));
    EXPECT_EQ(readBack(kMemos).first, status::kSuccess);
}

// A run of meridock killed without closing leaves the log beside the file.
TEST(Mendfile, TheLogOfAKilledRunCountsAndStaysForMeridock) {
    testing::OfficeFolder folder;
    makeClientFile(10);
    pid_t child = fork();
    if (child == 0) {
        IndexedFile file("MERIDOCK.DAT", kDefaults, client::kLength);
        if (!file.openUpdate().ok()) _exit(1);
        for (int n = 11; n <= 15; ++n)
            if (!file.write(clientRecord(n)).ok()) _exit(1);
        _exit(0);  // no close
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(folder.exists("MERIDOCK.DAT-wal"));
    std::string file = bytesOf("MERIDOCK.DAT"), log = bytesOf("MERIDOCK.DAT-wal");
    MendResult result = mendFile(folder.path(), kClients);
    EXPECT_EQ(result.outcome, Outcome::Sound);
    EXPECT_EQ(result.records, 15u);
    EXPECT_EQ(bytesOf("MERIDOCK.DAT"), file);
    EXPECT_EQ(bytesOf("MERIDOCK.DAT-wal"), log);
    EXPECT_EQ(readBack(kClients).second.size(), 15u);
}

TEST(Mendfile, AFileHeldByARunningProgramIsLeftAlone) {
    testing::OfficeFolder folder;
    makeClientFile(5);
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    if (child == 0) {
        IndexedFile file("MERIDOCK.DAT", kDefaults, client::kLength);
        char c = file.openUpdate().ok() ? 'r' : 'x';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(file.close().ok() ? 0 : 1);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'r') << "the running program opened the file";
    MendResult result = mendFile(folder.path(), kClients);
    EXPECT_EQ(result.outcome, Outcome::InUse);
    EXPECT_EQ(result.text("MERIDOCK.DAT"),
              "MERIDOCK.DAT: in use by a meridock or meridock-io session; nothing was changed. End every "
              "session on this folder, then run MENDFILE again.");
    (void)!write(release[1], &c, 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(mendFile(folder.path(), kClients).outcome, Outcome::Sound);
}


// A child that holds a file as a session does (a shared lock) until told.
class SessionHolding {
public:
    explicit SessionHolding(const char* name) {
        EXPECT_EQ(pipe(ready_), 0);
        EXPECT_EQ(pipe(release_), 0);
        child_ = fork();
        if (child_ == 0) {
            int fd = open(name, O_RDONLY);
            char c = flock(fd, LOCK_SH) == 0 ? 'r' : 'x';
            (void)!write(ready_[1], &c, 1);
            (void)!read(release_[0], &c, 1);
            _exit(0);
        }
        char c = 0;
        EXPECT_EQ(read(ready_[0], &c, 1), 1);
        EXPECT_EQ(c, 'r');
    }
    ~SessionHolding() {
        char c = 'e';
        (void)!write(release_[1], &c, 1);
        int status = 0;
        waitpid(child_, &status, 0);
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) close(fd);
    }

private:
    int ready_[2], release_[2];
    pid_t child_;
};

TEST(Mendfile, WhileASessionHoldsEitherFileNothingIsChanged) {
    for (const char* held : {"MERIDOCK.DAT", "MERIMEMO.DAT"}) {
        SCOPED_TRACE(held);
        testing::OfficeFolder folder;
        makeClientFile(50);
        folder.write("MERIMEMO.DAT", std::string(9000, 'z'));  // damaged: would be mended
        smashPage("MERIDOCK.DAT", 2);
        std::vector<std::string> names = folderNames(folder.path());
        std::string clients = bytesOf("MERIDOCK.DAT");
        std::vector<MendResult> results;
        {
            SessionHolding session(held);
            results = mendOffice(Settings::load(folder.path()));
        }
        bool clientsHeld = std::string_view(held) == "MERIDOCK.DAT";
        EXPECT_EQ(results[0].outcome, clientsHeld ? Outcome::InUse : Outcome::NotChecked);
        EXPECT_EQ(results[1].outcome, clientsHeld ? Outcome::NotChecked : Outcome::InUse);
        EXPECT_EQ(results[clientsHeld ? 1 : 0].text("X"), "X: not checked, as the office is in use; nothing was changed.");
        EXPECT_EQ(folderNames(folder.path()), names);
        EXPECT_EQ(bytesOf("MERIDOCK.DAT"), clients);
        // Once the session has ended both are mended.
        results = mendOffice(Settings::load(folder.path()));
        EXPECT_EQ(results[0].outcome, Outcome::Mended);
        EXPECT_EQ(results[1].outcome, Outcome::Mended);
    }
}

// A session that starts while mendfile works must not get the file that is
// then renamed away: every lock a session could take during the run on the
// file under the name is on the file that stays under it.
TEST(Mendfile, NoSessionOpensTheFilesBetweenTheFirstReadAndTheLastRename) {
    testing::OfficeFolder folder;
    makeClientFile(20000);
    smashPage("MERIDOCK.DAT", pagesOf("MERIDOCK.DAT", "leaf")[10].number);
    pid_t child = fork();
    if (child == 0) {
        std::vector<MendResult> results = mendOffice(Settings::load(folder.path()));
        _exit(results[0].outcome == Outcome::Mended ? 0 : 1);
    }
    // From when the fresh file is being written (the first reads are done).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!folder.exists("MENDFILE.NW1") && !folder.exists("MERIDOCK.BAD") &&
           std::chrono::steady_clock::now() < deadline)
        usleep(200);
    std::set<ino_t> locked;
    int attemptsWhileRunning = 0;
    for (;;) {
        int status = 0;
        bool ended = waitpid(child, &status, WNOHANG) == child;
        // As a session opens: the lock, then a look that the file locked is
        // still the one under the name (else it opens again).
        int fd = open("MERIDOCK.DAT", O_RDONLY);
        struct stat info {}, named {};
        if (fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0 && fstat(fd, &info) == 0 &&
            stat("MERIDOCK.DAT", &named) == 0 && named.st_ino == info.st_ino)
            locked.insert(info.st_ino);
        if (fd >= 0) close(fd);
        if (ended) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
            break;
        }
        ++attemptsWhileRunning;
    }
    struct stat now {};
    ASSERT_EQ(stat("MERIDOCK.DAT", &now), 0);
    EXPECT_GT(attemptsWhileRunning, 0);
    EXPECT_EQ(locked, std::set<ino_t>{now.st_ino});
    EXPECT_TRUE(folder.exists("MERIDOCK.BAD"));
}

TEST(Mendfile, BothFilesAreReplacedOrNeither) {
    testing::OfficeFolder folder;
    makeClientFile(40);
    smashPage("MERIDOCK.DAT", 2);
    folder.write("MERIMEMO.DAT", std::string(9000, 'z'));
    // No free name to keep the memo file under.
    folder.write("MERIMEMO.BAD", "kept");
    for (int n = 2; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "MERIMEMO.B%02d", n);
        folder.write(name, "kept");
    }
    std::vector<std::string> names = folderNames(folder.path());
    std::string clients = bytesOf("MERIDOCK.DAT");
    std::vector<MendResult> results = mendOffice(Settings::load(folder.path()));
    EXPECT_EQ(results[0].outcome, Outcome::Failed);
    EXPECT_EQ(results[0].text("MERIDOCK.DAT"),
              "MERIDOCK.DAT: cannot be mended (another file of the office cannot be mended); nothing was changed.");
    EXPECT_EQ(results[1].text("MERIMEMO.DAT"),
              "MERIMEMO.DAT: cannot be mended (no free name to keep the old file under); nothing was changed.");
    EXPECT_EQ(folderNames(folder.path()), names);
    EXPECT_EQ(bytesOf("MERIDOCK.DAT"), clients);
}

// When the old files cannot all be kept (here the memo file has as many
// links as the file system allows), the steps already made are undone, the
// reason is the failed call's own, and the office is as it was.
TEST(Mendfile, AnOldFileThatCannotBeKeptUndoesTheReplacement) {
    testing::OfficeFolder folder;
    makeClientFile(40);
    smashPage("MERIDOCK.DAT", 2);
    folder.write("MERIMEMO.DAT", std::string(9000, 'z'));
    fs::create_directory("links");
    int links = 0;
    for (; links < 70000; ++links)
        if (::link("MERIMEMO.DAT", ("links/" + std::to_string(links)).c_str()) != 0) break;
    if (errno != EMLINK) GTEST_SKIP() << "this file system sets no limit to links";
    std::vector<std::string> names = folderNames(folder.path());
    std::string clients = bytesOf("MERIDOCK.DAT");
    std::vector<MendResult> results = mendOffice(Settings::load(folder.path()));
    EXPECT_EQ(results[0].text("MERIDOCK.DAT"),
              "MERIDOCK.DAT: cannot be mended (the old file cannot be kept: " + std::string(std::strerror(EMLINK)) +
                  "); nothing was changed.");
    EXPECT_EQ(results[1].text("MERIMEMO.DAT"),
              "MERIMEMO.DAT: cannot be mended (another file of the office cannot be mended); nothing was changed.");
    EXPECT_EQ(folderNames(folder.path()), names);
    EXPECT_EQ(bytesOf("MERIDOCK.DAT"), clients);
}

// Puts a record into a file under a key of the test's choosing, as a crafted
// file has it.
void fileUnder(const std::string& file, const std::string& key, const std::string& record) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO records(key, record) VALUES(?1, ?2)", -1, &statement, nullptr);
    sqlite3_bind_blob(statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(statement, 2, record.data(), int(record.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::string client(const std::string& sortKey, const std::string& name) {
    ClientRecord record;
    record.set(client::kSortKey, sortKey);
    record.set(client::kName, name);
    return record.bytes;
}

std::string memoOf(const std::string& sortKey, const std::string& line) {
    MemoRecord record;
    record.set(memo::kSortKey, sortKey);
    record.set(memo::line(1), line);
    return record.bytes;
}

TEST(Mendfile, RecordsNotFiledUnderTheirOwnSortKeyAreReportedAndRefiled) {
    testing::OfficeFolder folder;
    const std::string smith = padRight("SMITH JOHN", 20), lee = padRight("LEE ANN", 20), ray = padRight("RAY BOB", 20);
    const std::string zed = padRight("ZED", 20), other = padRight("OTHER", 20);
    {
        IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength);
        IndexedFile memos("MERIMEMO.DAT", kDefaults, memo::kLength);
        ASSERT_TRUE(clients.openUpdate().ok());
        ASSERT_TRUE(memos.openUpdate().ok());
        ASSERT_TRUE(clients.write(client(smith, "John Smith")).ok());
        ASSERT_TRUE(clients.write(client(ray, "Bob Ray")).ok());
        ASSERT_TRUE(memos.write(memoOf(smith, "John's memo")).ok());
        ASSERT_TRUE(clients.close().ok());
        ASSERT_TRUE(memos.close().ok());
    }
    // Ann Lee filed under "ZED", her SORT-KEY field saying SMITH JOHN: the
    // list shows her, ENTER would open John Smith. A second Bob Ray under
    // "OTHER": the key his name gives is taken. A memo whose SORT-KEY is not its key.
    fileUnder("MERIDOCK.DAT", zed, client(smith, "Ann Lee"));
    fileUnder("MERIDOCK.DAT", other, client(ray, "bob ray"));
    fileUnder("MERIMEMO.DAT", zed, memoOf(zed, "Ann's memo"));
    fileUnder("MERIMEMO.DAT", ray, memoOf(smith, "Bob's memo"));

    std::vector<MendResult> results = mendOffice(Settings::load(folder.path()));
    ASSERT_EQ(results[0].outcome, Outcome::Mended);
    EXPECT_EQ(results[0].text("MERIDOCK.DAT"),
              "MERIDOCK.DAT: 2 records were not filed under their own key; 4 records saved into a new "
              "MERIDOCK.DAT; the old file is kept as MERIDOCK.BAD.");
    EXPECT_EQ(results[0].refiled,
              (std::vector<std::string>{
                  "bob ray: filed under \"OTHER\" with the SORT-KEY \"RAY BOB\"; now under \"OTHER\" (its name "
                  "gives \"RAY BOB\", the key of another client).",
                  "Ann Lee: filed under \"ZED\" with the SORT-KEY \"SMITH JOHN\"; now under \"LEE ANN\"."}));
    ASSERT_EQ(results[1].outcome, Outcome::Mended);
    EXPECT_EQ(results[1].refiled,
              (std::vector<std::string>{"the memo filed under \"ZED\" moved with its client to \"LEE ANN\".",
                                        "the memo filed under \"RAY BOB\" had the SORT-KEY \"SMITH JOHN\"; it "
                                        "is now its own."}));

    auto [opened, clients] = readBack(kClients);
    ASSERT_EQ(opened, status::kSuccess);
    EXPECT_EQ(clients, (std::map<std::string, std::string>{{lee, client(lee, "Ann Lee")},
                                                           {other, client(other, "bob ray")},
                                                           {ray, client(ray, "Bob Ray")},
                                                           {smith, client(smith, "John Smith")}}));
    EXPECT_EQ(readBack(kMemos).second, (std::map<std::string, std::string>{{lee, memoOf(lee, "Ann's memo")},
                                                                           {ray, memoOf(ray, "Bob's memo")},
                                                                           {smith, memoOf(smith, "John's memo")}}));
    // Mended, the office is sound; the client whose name gives another's key
    // is still reported.
    results = mendOffice(Settings::load(folder.path()));
    EXPECT_EQ(results[0].outcome, Outcome::Sound);
    EXPECT_EQ(results[0].refiled, std::vector<std::string>{"bob ray: left under \"OTHER\" (its name gives "
                                                           "\"RAY BOB\", the key of another client)."});
    EXPECT_EQ(results[1].outcome, Outcome::Sound);
}

}  // namespace
}  // namespace meridock::mend
