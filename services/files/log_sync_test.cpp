// The sessions' turns at syncing a log: a commit is covered only by a sync
// that began after its ticket, and nothing a side file holds or another
// session does (dying or stopping in its turn) makes a session skip a sync
// it needs or wait for good.

#include "services/files/log_sync.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "services/testing.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

const fs::path kDatabase = "MERIDOCK.DAT";

// A sync that counts its calls and returns `result`.
struct CountedSync {
    int calls = 0;
    int result = 0;
    int operator()() {
        ++calls;
        return result;
    }
};

std::unique_ptr<SharedLogSync> joined() {
    auto sessions = SharedLogSync::join(kDatabase, 0660);
    EXPECT_TRUE(sessions) << "the side file could not be joined";
    return sessions;
}

int durable(SharedLogSync& session, SharedLogSync::Ticket ticket, CountedSync& sync) {
    return session.durable(ticket, [&] { return sync(); });
}

TEST(SharedLogSync, ASyncBegunAfterACommitCoversIt) {
    testing::OfficeFolder folder;
    auto first = joined(), second = joined();
    ASSERT_TRUE(first && second);
    SharedLogSync::Ticket waiting = second->committed();
    CountedSync firstSync, secondSync;
    ASSERT_EQ(durable(*first, first->committed(), firstSync), 0);
    EXPECT_EQ(firstSync.calls, 1);
    EXPECT_EQ(durable(*second, waiting, secondSync), 0);
    EXPECT_EQ(secondSync.calls, 0) << "the first session's sync began after the second's commit";
}

TEST(SharedLogSync, ASyncBegunBeforeACommitDoesNotCoverIt) {
    testing::OfficeFolder folder;
    auto first = joined(), second = joined();
    ASSERT_TRUE(first && second);
    // The second session commits while the first one's sync is under way.
    SharedLogSync::Ticket during;
    ASSERT_EQ(first->durable(first->committed(),
                             [&] {
                                 during = second->committed();
                                 return 0;
                             }),
              0);
    CountedSync secondSync;
    EXPECT_EQ(durable(*second, during, secondSync), 0);
    EXPECT_EQ(secondSync.calls, 1);
    // And a commit after every sync so far.
    CountedSync firstSync;
    EXPECT_EQ(durable(*first, first->committed(), firstSync), 0);
    EXPECT_EQ(firstSync.calls, 1);
}

TEST(SharedLogSync, AFailedSyncCoversNothing) {
    testing::OfficeFolder folder;
    auto first = joined(), second = joined();
    ASSERT_TRUE(first && second);
    SharedLogSync::Ticket waiting = second->committed();
    CountedSync failing{0, 10};
    EXPECT_EQ(durable(*first, first->committed(), failing), 10);
    CountedSync secondSync;
    EXPECT_EQ(durable(*second, waiting, secondSync), 0);
    EXPECT_EQ(secondSync.calls, 1);
}

// A side file as it may be found: each is written afresh or never trusted,
// so the first commit after joining it is synced.
TEST(SharedLogSync, ASideFileFoundShortForeignOrDamagedCoversNothing) {
    std::string noise(64, '\0');
    std::mt19937 random(11);
    for (char& c : noise) c = char(random());
    // Ours in form but with more synced than was ever committed (the
    // counters follow an 8-byte mark: committed, then synced).
    std::string impossible(64, '\0');
    {
        testing::OfficeFolder folder;
        auto session = joined();
        ASSERT_TRUE(session);
        CountedSync sync;
        durable(*session, session->committed(), sync);
        impossible = folder.read("MERIDOCK.DAT-sync");
        ASSERT_EQ(impossible.size(), 64u);
        uint64_t synced = uint64_t(1) << 60;
        std::memcpy(impossible.data() + 16, &synced, sizeof synced);
    }
    const struct {
        const char* what;
        std::string content;
    } kFound[] = {
        {"empty", ""},
        {"short", std::string("MMD", 3)},
        {"cut after the counters' mark", impossible.substr(0, 12)},
        {"noise", noise},
        {"synced beyond committed", impossible},
        {"all ones", std::string(64, '\xff')},
    };
    for (const auto& found : kFound) {
        SCOPED_TRACE(found.what);
        testing::OfficeFolder folder;
        folder.write("MERIDOCK.DAT-sync", found.content);
        auto session = joined();
        ASSERT_TRUE(session);
        CountedSync sync;
        EXPECT_EQ(durable(*session, session->committed(), sync), 0);
        EXPECT_EQ(sync.calls, 1);
        // From then on the file works as a sound one.
        auto other = joined();
        ASSERT_TRUE(other);
        SharedLogSync::Ticket waiting = other->committed();
        CountedSync covering, covered;
        durable(*session, session->committed(), covering);
        durable(*other, waiting, covered);
        EXPECT_EQ(covering.calls, 1);
        EXPECT_EQ(covered.calls, 0);
    }
}

TEST(SharedLogSync, ASideFileThatIsNoPlainFileIsNotJoined) {
    testing::OfficeFolder folder;
    fs::create_directory("MERIDOCK.DAT-sync");
    EXPECT_FALSE(SharedLogSync::join(kDatabase, 0660));
    fs::remove("MERIDOCK.DAT-sync");
    fs::create_symlink("elsewhere", "MERIDOCK.DAT-sync");
    EXPECT_FALSE(SharedLogSync::join(kDatabase, 0660));
    EXPECT_FALSE(fs::exists("elsewhere"));
}

// A child process joins and holds the turn inside its sync until `stop`
// is done to it.
void holderInTurnThen(int stop, bool stillCovers) {
    int inTurn[2];
    ASSERT_EQ(pipe(inTurn), 0);
    pid_t holder = fork();
    if (holder == 0) {
        auto session = SharedLogSync::join(kDatabase, 0660);
        if (!session) _exit(1);
        session->durable(session->committed(), [&] {
            char byte = 1;
            if (::write(inTurn[1], &byte, 1) != 1) _exit(2);
            for (;;) ::pause();
            return 0;
        });
        _exit(3);
    }
    char byte = 0;
    ASSERT_EQ(read(inTurn[0], &byte, 1), 1);
    ASSERT_EQ(kill(holder, stop), 0);
    int state = 0;
    ASSERT_EQ(waitpid(holder, &state, stop == SIGSTOP ? WUNTRACED : 0), holder);
    auto session = joined(), other = joined();
    ASSERT_TRUE(session && other);
    SharedLogSync::Ticket waiting = other->committed();
    CountedSync sync, covered;
    EXPECT_EQ(durable(*session, session->committed(), sync), 0);
    EXPECT_EQ(sync.calls, 1);
    durable(*other, waiting, covered);
    EXPECT_EQ(covered.calls, stillCovers ? 0 : 1);
    if (stop == SIGSTOP) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
    close(inTurn[0]);
    close(inTurn[1]);
}

// The kernel gives a dead holder's turn back: the next session takes it,
// and its sync covers the commits before it.
TEST(SharedLogSync, ASessionKilledInItsTurnHoldsUpNoOne) {
    testing::OfficeFolder folder;
    holderInTurnThen(SIGKILL, true);
}

// A holder stopped in its turn keeps it; the others sync on their own after
// a short wait.
TEST(SharedLogSync, ASessionStoppedInItsTurnHoldsUpNoOneForGood) {
    testing::OfficeFolder folder;
    holderInTurnThen(SIGSTOP, false);
}

TEST(SharedLogSync, TheSideFileIsRemovedOnceNoSessionUsesIt) {
    testing::OfficeFolder folder;
    auto first = joined(), second = joined();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(folder.exists("MERIDOCK.DAT-sync"));
    first.reset();
    SharedLogSync::removeIfUnused(kDatabase);
    EXPECT_TRUE(folder.exists("MERIDOCK.DAT-sync"));
    second.reset();
    SharedLogSync::removeIfUnused(kDatabase);
    EXPECT_FALSE(folder.exists("MERIDOCK.DAT-sync"));
    // A session that joins again makes a new one.
    auto again = joined();
    EXPECT_TRUE(folder.exists("MERIDOCK.DAT-sync"));
}

}  // namespace
}  // namespace meridock
