#include "io/backup.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "io/io_fixture.h"
#include "services/files/file_hold.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

namespace fs = std::filesystem;

struct BackupRun {
    int code;
    std::string out, err;
};

BackupRun backUp(const std::string& folder) {
    std::ostringstream out, err;
    int code = runBackup(folder, kDefaults, out, err);
    return {code, out.str(), err.str()};
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The records of both files of a folder, read as meridock reads them.
std::pair<std::vector<std::string>, std::vector<std::string>> recordsIn(const fs::path& folder) {
    fs::path here = fs::current_path();
    fs::current_path(folder);
    auto records = std::pair{testing::clientRecords(), testing::memoRecords()};
    fs::current_path(here);
    return records;
}

TEST(Backup, CopiesTheDatabasesTheConfigurationAndTheLettersButNoSubFolders) {
    testing::OfficeFolder office;
    testing::storeEntries({testing::individual({{client::kName, "Ann Lee"}}, {"called on Monday"}),
                           testing::company({{client::kName, "Acme"}})});
    office.write("MERIDOCK.CFG", "config\r\n");
    office.write("RNOTE001.LTR", "Dear client,\r\n");
    office.write("RNOTE001.BAK", "Dear sir,\r\n");
    office.write(".MERIDOCK.CFG.x1Y2z3", "a save under way");
    office.write("MERIDOCK.DAT-sync", "left by a killed session");
    fs::create_directory("PRINTOUT");
    office.write("PRINTOUT/JOB0001.PRN", "printed");

    BackupRun run = backUp("saved");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "2 clients, 1 memo and 3 other files backed up to saved\n");
    EXPECT_EQ(namesIn(office.path() / "saved"),
              (std::vector<std::string>{"MERIDOCK.CFG", "MERIDOCK.DAT", "MERIMEMO.DAT", "RNOTE001.BAK",
                                        "RNOTE001.LTR"}));
    EXPECT_EQ(recordsIn("saved"), recordsIn("."));
    EXPECT_EQ(office.read("saved/RNOTE001.LTR"), "Dear client,\r\n");
}

TEST(Backup, RefusesWhatWouldWriteOverAnythingAndLeavesNoHalfBackup) {
    struct Case {
        const char* name;
        std::function<void(const testing::OfficeFolder&)> setUp;
        std::string folder, message;
    };
    const Case cases[] = {
        {"a folder that holds files",
         [](const testing::OfficeFolder& office) {
             fs::create_directory("old");
             office.write("old/MERIDOCK.DAT", "yesterday's backup");
         },
         "old", "old is not empty; give a new folder, so that no earlier backup is written over"},
        {"the office folder itself", [](const testing::OfficeFolder&) {}, ".",
         ". is not empty; give a new folder, so that no earlier backup is written over"},
        {"a file", [](const testing::OfficeFolder& office) { office.write("NOTES.TXT", "x"); }, "NOTES.TXT",
         "NOTES.TXT is not a folder"},
    };
    for (const Case& c : cases) {
        testing::OfficeFolder office;
        testing::storeEntries({testing::individual({{client::kName, "Ann Lee"}})});
        c.setUp(office);
        std::vector<std::string> before = namesIn(office.path());
        BackupRun run = backUp(c.folder);
        EXPECT_EQ(run.code, 2) << c.name;
        EXPECT_EQ(run.err, "meridock-io: " + c.message + "; nothing was backed up\n") << c.name;
        EXPECT_EQ(namesIn(office.path()), before) << c.name;
    }

    testing::OfficeFolder repaired;
    testing::storeEntries({testing::individual({{client::kName, "Ann Lee"}})});
    {
        RepairHold repair(fs::absolute("MERIDOCK.DAT"));
        ASSERT_TRUE(repair.held());
        BackupRun during = backUp("saved");
        EXPECT_EQ(during.code, 2);
        EXPECT_EQ(during.err,
                  "meridock-io: the files are being repaired (mendfile); try again when it has finished; "
                  "nothing was backed up\n");
        EXPECT_FALSE(repaired.exists("saved/MERIDOCK.DAT"));
    }

    testing::OfficeFolder empty;
    BackupRun run = backUp("saved");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "meridock-io: there is no client file MERIDOCK.DAT in this folder; nothing was backed up\n");
    EXPECT_FALSE(empty.exists("saved"));
}

// Client n is SORT-KEY "Knnnn" with its number in the comment, so that a
// copy shows whether it holds whole records of a moment.
ClientRecord numberedClient(int n) {
    char key[8];
    std::snprintf(key, sizeof key, "K%04d", n);
    ClientRecord client;
    client.set(client::kSortKey, key);
    client.set(client::kName, key);
    client.set(client::kComment, std::string(30, char('a' + n % 26)));
    return client;
}

// Another process adds clients, each followed by its memo, one durable
// write at a time, before, during and after the backup.
TEST(Backup, ACopyMadeWhileAnotherProcessWritesHoldsTheFilesOfOneMoment) {
    testing::OfficeFolder office;
    constexpr int kMostClients = 50000;
    int started[2], stop[2], written[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(written), 0);
    ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength), memos("MERIMEMO.DAT", kDefaults, memo::kLength);
        if (!clients.openUpdate().ok() || !memos.openUpdate().ok()) ::_exit(1);
        int n = 0;
        // One more client after the word to stop: the backup is older than the file.
        for (bool stopping = false; n < kMostClients;) {
            char word;
            stopping = stopping || ::read(stop[0], &word, 1) == 1;
            ClientRecord client = numberedClient(n);
            MemoRecord memo;
            memo.set(memo::kSortKey, client.sortKey());
            memo.set(memo::line(1), client.get(client::kComment));
            if (!clients.write(client.bytes).ok() || !memos.write(memo.bytes).ok()) ::_exit(1);
            if (++n == 100) (void)!::write(started[1], "x", 1);
            if (stopping && n > 100) break;
        }
        (void)!::write(written[1], &n, sizeof n);
        ::_exit(0);
    }
    char signal;
    ASSERT_EQ(::read(started[0], &signal, 1), 1) << "the writer did not get going";
    BackupRun run = backUp("saved");
    (void)!::write(stop[1], "x", 1);
    int writtenClients = 0;
    EXPECT_EQ(::read(written[0], &writtenClients, sizeof writtenClients), ssize_t(sizeof writtenClients));
    int status = 0;
    ::waitpid(writer, &status, 0);
    for (int fd : {started[0], started[1], stop[0], stop[1], written[0], written[1]}) ::close(fd);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
    ASSERT_EQ(run.code, 0) << run.err;

    auto [clients, memos] = recordsIn("saved");
    ASSERT_GE(clients.size(), 100u);
    EXPECT_LT(clients.size(), size_t(writtenClients));
    // The clients of one moment: the first n, each whole, and their memos
    // from a moment just after.
    for (size_t n = 0; n < clients.size(); ++n) ASSERT_EQ(clients[n], numberedClient(int(n)).bytes) << n;
    EXPECT_GE(memos.size() + 1, clients.size());
    for (size_t n = 0; n < memos.size(); ++n)
        ASSERT_EQ(memos[n].substr(0, 20), numberedClient(int(n)).sortKey()) << n;
    EXPECT_NE(run.out.find(std::to_string(clients.size()) + " clients, " + std::to_string(memos.size()) + " memos"),
              std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace meridock
