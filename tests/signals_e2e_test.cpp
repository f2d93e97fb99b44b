// The real meridock in tmux meets the outside world: the terminal closed
// (SIGHUP) or the program told to end (SIGTERM) while a form is open, which
// closes the files on the way out, the
// terminal made too small and large again, and a second meridock started on
// the same office folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "office/configuration.h"
#include "office/main_state.h"
#include "services/files/indexed_file.h"
#include "services/testing.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using namespace std::chrono_literals;

constexpr std::string_view kMenu = "M  E  R  I  D  O  C  K";

// An office that has been set up: the configuration file is there.
void configureOffice() {
    testing::ScriptedServices s;
    MainState state{s.services};
    writeConfigFile(state.services.screen, state.config, kDefaults);
}

std::string meridockCommand() {
    return testing::shellWord(std::string(MERIDOCK_PROGRAM_DIR) + "/meridock");
}

// The clients on file, read as meridock reads them.
std::vector<std::string> clientKeys() {
    IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength);
    std::vector<std::string> keys;
    EXPECT_TRUE(clients.openUpdate().ok()) << clients.lastStatus().text();
    std::string record(client::kLength, ' ');
    while (clients.readNext(record).ok()) keys.emplace_back(record.substr(0, 20));
    return keys;
}

bool ended(pid_t pid) {
    for (auto waited = 0ms; waited < 10s; waited += 20ms) {
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(SignalsEndToEnd, TheTerminalClosedOrTheProgramEndedWhileAFormIsOpenLosesNothing) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    for (int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        testing::OfficeFolder office;
        configureOffice();
        testing::TmuxSession tmux("signals");
        tmux.start(office.path(), "exec " + meridockCommand());  // the pane's process is meridock
        ASSERT_TRUE(tmux.waitFor(std::string(kMenu))) << tmux.screen();
        const pid_t pid = std::stoi(tmux.run("display -p -t main '#{pane_pid}'"));
        // One client added, the next one half typed on an open form.
        tmux.send("i");
        ASSERT_TRUE(tmux.waitFor("I N D I V I D U A L")) << tmux.screen();
        tmux.send("Tab");
        tmux.type("Ann Lee");
        ASSERT_TRUE(tmux.waitFor("Ann Lee")) << tmux.screen();
        tmux.send("Escape");
        ASSERT_TRUE(tmux.waitFor("Hit ENTER to add another")) << tmux.screen();
        tmux.send("Enter");
        ASSERT_TRUE(tmux.waitUntilGone("Hit ENTER to add another")) << tmux.screen();
        tmux.send("Tab");
        tmux.type("Bo Be");
        ASSERT_TRUE(tmux.waitFor("Bo Be")) << tmux.screen();
        kill(pid, signal);
        ASSERT_TRUE(ended(pid));
        // Closed on the way out: each file is one file at rest again.
        EXPECT_FALSE(office.exists("MERIDOCK.DAT-wal"));
        EXPECT_FALSE(office.exists("MERIMEMO.DAT-wal"));
        EXPECT_EQ(clientKeys(), std::vector<std::string>{"LEE ANN             "});
        // A second run opens the files as ever.
        testing::TmuxSession again("signals-again");
        again.start(office.path(), meridockCommand());
        ASSERT_TRUE(again.waitFor(std::string(kMenu))) << again.screen();
        again.send("x");
    }
}

// The process the pane's shell started: meridock under showingExitCode.
pid_t childOf(pid_t shell) {
    for (auto waited = 0ms; waited < 10s; waited += 50ms) {
        std::ifstream children("/proc/" + std::to_string(shell) + "/task/" +
                               std::to_string(shell) + "/children");
        pid_t child = 0;
        if (children >> child && child > 0) return child;
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

TEST(SignalsEndToEnd, ALetterBeingEditedIsKeptWhenTheSessionEndsAndOfferedNextTime) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        testing::OfficeFolder office;
        configureOffice();
        office.write("DEAR.LTR", "Dear friend,\r\n");
        testing::TmuxSession tmux("rescue");
        // No core file from SIGQUIT in the office folder.
        tmux.start(office.path(), "ulimit -c 0; " + testing::showingExitCode(meridockCommand()));
        ASSERT_TRUE(tmux.waitFor(std::string(kMenu))) << tmux.screen();
        const pid_t meridock = childOf(std::stoi(tmux.run("display -p -t main '#{pane_pid}'")));
        ASSERT_GT(meridock, 0);
        tmux.send("w");
        ASSERT_TRUE(tmux.waitFor("FileName=")) << tmux.screen();
        tmux.type("DEAR.LTR");
        tmux.send("Enter");
        ASSERT_TRUE(tmux.waitFor("Dear friend,")) << tmux.screen();
        tmux.send("Down");
        tmux.type("Thank you for your call.");
        ASSERT_TRUE(tmux.waitFor("Thank you for your call.")) << tmux.screen();
        kill(meridock, signal);
        ASSERT_TRUE(tmux.waitFor("exit code " + std::to_string(128 + signal))) << tmux.screen();

        // Said on the terminal, restored; the letter as it was.
        const std::string kept = (office.path() / "DEAR.LTR.RESCUE").string();
        EXPECT_TRUE(tmux.waitFor("its text is kept in")) << tmux.screen();
        std::string shown;
        for (const std::string& line : tmux.lines()) shown += line;
        EXPECT_NE(shown.find("meridock: the letter DEAR.LTR was not saved; its text is kept in " + kept),
                  std::string::npos)
            << tmux.screen();
        EXPECT_EQ(office.read("DEAR.LTR.RESCUE"), "Dear friend,\r\nThank you for your call.\r\n");
        EXPECT_EQ(office.read("DEAR.LTR"), "Dear friend,\r\n");
        EXPECT_FALSE(office.exists("DEAR.BAK"));
        if (signal != SIGHUP) continue;

        // The next time: offered, taken up, saved as the letter.
        testing::TmuxSession again("rescue-again");
        again.start(office.path(), testing::showingExitCode(meridockCommand()));
        ASSERT_TRUE(again.waitFor(std::string(kMenu))) << again.screen();
        again.send("w");
        ASSERT_TRUE(again.waitFor("FileName=")) << again.screen();
        again.type("DEAR.LTR");
        again.send("Enter");
        ASSERT_TRUE(again.waitFor("A rescued copy of this letter is there: DEAR.LTR.RESCUE"))
            << again.screen();
        again.send("y");
        ASSERT_TRUE(again.waitFor("Thank you for your call.")) << again.screen();
        again.send("Escape");
        ASSERT_TRUE(again.waitFor("S = Save the work")) << again.screen();
        again.send("s");
        ASSERT_TRUE(again.waitFor("File will be called:")) << again.screen();
        again.send("Enter");
        ASSERT_TRUE(again.waitFor(std::string(kMenu))) << again.screen();
        again.send("x");
        ASSERT_TRUE(again.waitFor("exit code 0")) << again.screen();
        EXPECT_EQ(office.read("DEAR.LTR"), "Dear friend,\r\nThank you for your call.\r\n");
        EXPECT_EQ(office.read("DEAR.BAK"), "Dear friend,\r\n");
        EXPECT_FALSE(office.exists("DEAR.LTR.RESCUE"));
    }
}

TEST(SignalsEndToEnd, ATerminalTooSmallShowsTheNoticeThenTheScreenAgain) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    testing::OfficeFolder office;
    configureOffice();
    testing::TmuxSession tmux("resize");
    tmux.start(office.path(), testing::showingExitCode(meridockCommand()));
    ASSERT_TRUE(tmux.waitFor(std::string(kMenu))) << tmux.screen();
    for (auto [columns, lines] : {std::pair{79, 25}, std::pair{80, 24}, std::pair{40, 10}}) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(lines));
        tmux.run("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(lines));
        ASSERT_TRUE(tmux.waitFor("The screen needs 80 x 25")) << tmux.screen();
        EXPECT_EQ(tmux.screen().find(kMenu), std::string::npos) << tmux.screen();
        tmux.run("resize-window -t main -x 80 -y 25");
        ASSERT_TRUE(tmux.waitFor(std::string(kMenu))) << tmux.screen();
        EXPECT_EQ(tmux.screen().find("The screen needs"), std::string::npos) << tmux.screen();
    }
    // Keys still work: the menu answers and the program ends as ever.
    tmux.send("x");
    ASSERT_TRUE(tmux.waitFor("exit code 0")) << tmux.screen();
}

TEST(SignalsEndToEnd, ASecondMeridockOnTheSameFilesWorksBesideTheFirst) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    testing::OfficeFolder office;
    configureOffice();
    testing::TmuxSession first("first");
    first.start(office.path(), testing::showingExitCode(meridockCommand()));
    ASSERT_TRUE(first.waitFor(std::string(kMenu))) << first.screen();
    first.send("i");
    ASSERT_TRUE(first.waitFor("I N D I V I D U A L")) << first.screen();
    first.send("Tab");
    first.type("Ann Lee");
    ASSERT_TRUE(first.waitFor("Ann Lee")) << first.screen();
    first.send("Escape");
    ASSERT_TRUE(first.waitFor("Hit ENTER to add another")) << first.screen();

    testing::TmuxSession second("second");
    second.start(office.path(), testing::showingExitCode(meridockCommand()));
    ASSERT_TRUE(second.waitFor(std::string(kMenu))) << second.screen();
    second.send("x");
    ASSERT_TRUE(second.waitFor("exit code 0")) << second.screen();

    // The first goes on undisturbed.
    first.send("Enter");
    ASSERT_TRUE(first.waitUntilGone("Hit ENTER to add another")) << first.screen();
    first.send("Tab");
    first.type("Bo Berg");
    ASSERT_TRUE(first.waitFor("Bo Berg")) << first.screen();
    first.send("Escape");
    ASSERT_TRUE(first.waitFor("Hit ENTER to add another")) << first.screen();
    first.send("Escape");
    ASSERT_TRUE(first.waitFor(std::string(kMenu))) << first.screen();
    first.send("x");
    ASSERT_TRUE(first.waitFor("exit code 0")) << first.screen();
    EXPECT_EQ(clientKeys(), (std::vector<std::string>{"BERG BO             ", "LEE ANN             "}));
    EXPECT_FALSE(office.exists("MERIDOCK.DAT-wal"));  // closed at rest
}

}  // namespace
}  // namespace meridock
