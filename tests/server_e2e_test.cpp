// The real meridock in tmux on a client file on a PostgreSQL server: two
// sessions on it at once, and the server stopped at once (pg_ctl stop -m
// immediate) and started again in the middle of their work.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/testing.h"
#include "services/testing_server.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

// An office folder set up for the server: the configuration made, and the
// DATABASE line in SCRNCTRL.
void prepareOffice(const testing::OfficeFolder& office, const std::string& name,
                   const std::string& connection) {
    fs::create_directories(office.path() / name);
    office.write(name + "/MERIDOCK.CFG", "PRINTER........\r\n");
    office.write(name + "/SCRNCTRL", "DATABASE=" + connection + "\n");
}

// Adds an individual through the form from the main menu.
::testing::AssertionResult addClient(const testing::TmuxSession& tmux, const std::string& name) {
    tmux.type("i");
    if (!tmux.waitFor("I N D I V I D U A L")) return ::testing::AssertionFailure() << tmux.screen();
    tmux.send("Tab");
    tmux.type(name);
    if (!tmux.waitFor(name)) return ::testing::AssertionFailure() << tmux.screen();
    tmux.send("Escape");
    return ::testing::AssertionSuccess();
}

TEST(ServerEndToEnd, TwoSessionsWorkOnThroughAServerRestart) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    if (!testing::testServerAvailable())
        GTEST_SKIP() << "no test server: run by ./test or scripts/test-server run";
    testing::PrivateServer server;
    ASSERT_FALSE(server.connection().empty()) << "the private server did not start";
    testing::OfficeFolder office;
    prepareOffice(office, "first", server.connection());
    prepareOffice(office, "second", server.connection());
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";

    testing::TmuxSession first("server-e2e-first"), second("server-e2e-second");
    first.start(office.path() / "first", testing::showingExitCode(testing::shellWord(meridock)));
    second.start(office.path() / "second", testing::showingExitCode(testing::shellWord(meridock)));
    ASSERT_TRUE(first.waitFor("M  E  R  I  D  O  C  K")) << first.screen();
    ASSERT_TRUE(second.waitFor("M  E  R  I  D  O  C  K")) << second.screen();

    // A client added in the first session is in the second one's list.
    ASSERT_TRUE(addClient(first, "Ann Lee"));
    ASSERT_TRUE(first.waitFor("Hit ENTER to add another or hit ESC to stop.")) << first.screen();
    first.send("Escape");
    ASSERT_TRUE(first.waitFor("M  E  R  I  D  O  C  K")) << first.screen();
    second.type("r");
    ASSERT_TRUE(second.waitFor("Ann Lee")) << second.screen();

    // The server stops at once: the first agent's save is refused and what
    // was typed stays; the server comes back and ENTER tries again.
    ASSERT_TRUE(server.stopImmediately());
    ASSERT_TRUE(addClient(first, "Bo Berg"));
    ASSERT_TRUE(first.waitFor("Record not saved (file status 91). ENTER=retry. ESC=stop."))
        << first.screen();
    EXPECT_TRUE(first.waitFor("Bo Berg")) << first.screen();
    ASSERT_TRUE(server.start());
    first.send("Enter");
    ASSERT_TRUE(first.waitUntilGone("Record not saved")) << first.screen();
    first.send("Escape");
    ASSERT_TRUE(first.waitFor("Hit ENTER to add another or hit ESC to stop.")) << first.screen();
    first.send("Escape");
    ASSERT_TRUE(first.waitFor("M  E  R  I  D  O  C  K")) << first.screen();

    // The second session connects again by itself: both clients, the one
    // acknowledged before the stop and the one saved after the restart.
    second.send("Escape");
    ASSERT_TRUE(second.waitFor("M  E  R  I  D  O  C  K")) << second.screen();
    second.type("r");
    ASSERT_TRUE(second.waitFor("Bo Berg")) << second.screen();
    EXPECT_TRUE(second.waitFor("Ann Lee")) << second.screen();

    second.send("Escape");
    for (const testing::TmuxSession* session : {&first, &second}) {
        ASSERT_TRUE(session->waitFor("M  E  R  I  D  O  C  K")) << session->screen();
        session->type("x");
        ASSERT_TRUE(session->waitFor("exit code 0")) << session->screen();
    }
    EXPECT_FALSE(
        fs::exists(office.path() / "first" / "MERIDOCK.DAT"));  // the files are on the server
}

}  // namespace
}  // namespace meridock
