#include "mendfile/mend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>

#include "office/client_record.h"
#include "services/base/fixed_text.h"
#include "services/files/indexed_file.h"
#include "services/testing.h"

namespace meridock::mend {
namespace {

namespace fs = std::filesystem;
using Outcome = MendResult::Outcome;

const IndexedFileShape kClients{"MERIDOCK.DAT", client::kLength};
const IndexedFileShape kMemos{"MERIMEMO.DAT", memo::kLength};

std::string clientRecord(int n) {
    char key[21];
    std::snprintf(key, sizeof key, "CLIENT %06d", n);
    return padRight(padRight(key, 20) + "Mr.  Client number " + std::to_string(n), client::kLength);
}

// Writes clients 1..count through the record file service and closes.
std::map<std::string, std::string> makeClientFile(int count) {
    IndexedFile file("MERIDOCK.DAT", client::kLength);
    EXPECT_TRUE(file.openUpdate().ok());
    std::map<std::string, std::string> records;
    for (int n = 1; n <= count; ++n) {
        std::string record = clientRecord(n);
        EXPECT_TRUE(file.write(record).ok());
        records[record.substr(0, 20)] = record;
    }
    file.close();
    return records;
}

// Every record of a file as the record file service reads it; the open
// status first.
std::pair<FileStatus, std::map<std::string, std::string>> readBack(const IndexedFileShape& shape) {
    IndexedFile file(shape.name, shape.recordLength);
    std::map<std::string, std::string> records;
    FileStatus opened = file.openUpdate();
    if (!opened.ok()) return {opened, records};
    std::string record(shape.recordLength, ' ');
    while (file.readNext(record).ok()) records[record.substr(0, 20)] = record;
    file.close();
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
        IndexedFile file("MERIDOCK.DAT", client::kLength);
        FileStatus opened = file.openUpdate();
        std::string record(client::kLength, ' ');
        FileStatus read = opened;
        while (read.ok()) read = file.readNext(record);
        EXPECT_EQ(read.text()[0], '9');
    }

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
    EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"MERIDOCK.BAD", "MERIDOCK.DAT"}));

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
        IndexedFile other("MERIMEMO.DAT", client::kLength);  // client records under the memo name
        ASSERT_TRUE(other.openUpdate().ok());
        other.write(clientRecord(1));
        other.close();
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
        IndexedFile file("MERIDOCK.DAT", client::kLength);
        file.openUpdate();
        for (int n = 11; n <= 15; ++n) file.write(clientRecord(n));
        _exit(0);  // no close
    }
    int status = 0;
    waitpid(child, &status, 0);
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
        IndexedFile file("MERIDOCK.DAT", client::kLength);
        file.openUpdate();
        char c = 'r';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        file.close();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    MendResult result = mendFile(folder.path(), kClients);
    EXPECT_EQ(result.outcome, Outcome::InUse);
    EXPECT_EQ(result.text("MERIDOCK.DAT"),
              "MERIDOCK.DAT: in use by a running meridock; leave it first, then run MENDFILE again.");
    (void)!write(release[1], &c, 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(mendFile(folder.path(), kClients).outcome, Outcome::Sound);
}

}  // namespace
}  // namespace meridock::mend
