// The SQLite engine's write-ahead log stays bounded while several programs
// write and read the file without a pause: it is copied into the file and
// started again from its beginning, instead of growing with every change.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/files/indexed_file.h"
#include "services/files/record_file_testing.h"
#include "services/testing.h"

namespace meridock {
namespace {

using testing::kRecordLength;
using testing::record;

namespace fs = std::filesystem;

std::string keyNumber(int n) { return "CLIENT " + std::to_string(10000 + n); }

TEST(SqliteLogTest, StaysBoundedUnderSteadyWritesAndReads) {
    testing::OfficeFolder folder;
    constexpr int kKeys = 2000, kWriters = 4, kReaders = 2, kChangesEach = 4000;
    {
        IndexedFile file("MERIDOCK.DAT", folder.settings(), kRecordLength);
        ASSERT_EQ(file.openUpdate(), status::kCreated);
        ASSERT_EQ(file.beginBatch(), status::kSuccess);
        for (int n = 0; n < kKeys; ++n) ASSERT_EQ(file.write(record(keyNumber(n), "first")), status::kSuccess);
        ASSERT_EQ(file.commitBatch(), status::kSuccess);
    }
    // One change rewrites one leaf page: without a restart the log would
    // reach kWriters * kChangesEach frames of 4 KB (66 MB). It is restarted
    // from about 4,096 frames on, with several tries before this bound.
    const std::uintmax_t kBound = 12000 * (4096 + 24);

    // Readers page through the file until the writers are done.
    std::vector<pid_t> readers, writers;
    for (int r = 0; r < kReaders; ++r) {
        pid_t child = fork();
        if (child == 0) {
            IndexedFile file("MERIDOCK.DAT", folder.settings(), kRecordLength);
            if (!file.openUpdate().ok()) _exit(1);
            std::string rec;
            for (int n = 0;; n = (n + 37) % kKeys) {
                if (!file.start(IndexedFile::Relation::Greater, record(keyNumber(n))).ok()) continue;
                for (int row = 0; row < 21 && file.readNext(rec).ok(); ++row) {
                }
            }
        }
        readers.push_back(child);
    }
    for (int w = 0; w < kWriters; ++w) {
        pid_t child = fork();
        if (child == 0) {
            IndexedFile file("MERIDOCK.DAT", folder.settings(), kRecordLength);
            if (!file.openUpdate().ok()) _exit(1);
            for (int n = 0; n < kChangesEach; ++n) {
                int key = (n * 7 + w * 613) % kKeys;
                if (!file.rewrite(record(keyNumber(key), "W" + std::to_string(w) + " " + std::to_string(n))).ok())
                    _exit(2);
            }
            _exit(file.close().ok() ? 0 : 3);
        }
        writers.push_back(child);
    }
    std::atomic<bool> writing{true};
    std::uintmax_t largest = 0;
    std::thread watcher([&] {
        while (writing) {
            std::error_code error;
            std::uintmax_t size = fs::file_size("MERIDOCK.DAT-wal", error);
            if (!error && size > largest) largest = size;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (pid_t writer : writers) {
        int result = 0;
        waitpid(writer, &result, 0);
        EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << result;
    }
    writing = false;
    watcher.join();
    for (pid_t reader : readers) {
        kill(reader, SIGKILL);
        waitpid(reader, nullptr, 0);
    }
    EXPECT_GT(largest, 0u);
    EXPECT_LE(largest, kBound);
}

}  // namespace
}  // namespace meridock
