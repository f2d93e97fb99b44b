#include "services/terminal/terminal_backend.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "services/programs/pty_runner.h"
#include "services/testing.h"
#include "tests/background_terminal.h"

namespace meridock {
namespace {

using testing::ScriptedServices;

// The test program runs itself in a pseudo-terminal as the child; this is
// what the child does there, chosen by the environment.
constexpr const char* kChildVariable = "MERIDOCK_TERMINAL_BACKEND_CHILD";

std::string describe(PcKey k) {
    if (k == key::plain(key::kEsc)) return "Esc";
    if (k == key::function(1)) return "F1";
    if (k == key::extended(key::altLetterScan('c'))) return "A-c";
    if (!k.extended()) return std::string(1, static_cast<char>(k.code));
    return "?";
}

// SIGTERM ends the session at the next key wait; the terminal is put back
// when the backend goes, and the program then ends by the signal.
[[noreturn]] void endBySignal(std::unique_ptr<TerminalBackend> terminal) {
    int ending = 0;
    raise(SIGTERM);
    try {
        terminal->pollKey(-1);
    } catch (const SessionEnded& e) {
        ending = e.signal;
    }
    terminal.reset();
    signal(ending, SIG_DFL);
    raise(ending);
    std::_Exit(1);  // not reached: the signal ends the program
}

[[noreturn]] void actAsChild(std::string_view role) {
    // Wipe the test program's own lines from the normal screen, and leave a
    // mark there that must show again once the alternate screen is left.
    std::printf("\x1b[H\x1b[2J\x1b[10;1Hbefore\x1b[H");
    std::fflush(stdout);
    auto backend = std::make_unique<TerminalBackend>(Settings{});
    TerminalBackend& terminal = *backend;
    ScreenModel model;
    model.at(2, 3) = Cell{0xC9, 0x1E};
    model.at(2, 4) = Cell{0xCD, 0x1E};
    terminal.present(model);
    if (role == "signal") endBySignal(std::move(backend));
    std::string got;
    for (int i = 0; i < 4; ++i) got += describe(*terminal.pollKey(-1)) + " ";
    for (size_t i = 0; i < got.size(); ++i)
        model.at(1, static_cast<int>(i) + 1).character = static_cast<uint8_t>(got[i]);
    terminal.leaveWithFinalScreen(model);
    std::_Exit(0);
}

uint8_t runChild(ScriptedServices& s, const char* role, const char* test) {
    std::string variable = std::string(kChildVariable) + "=" + role;
    std::string filter = std::string("--gtest_filter=TerminalBackendTest.") + test;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return runInPseudoTerminal(s.screen, {"/usr/bin/env", variable, self, filter});
}

TEST(TerminalBackendTest, DrawsTheModelAndDecodesKeysInATerminal) {
    if (const char* role = std::getenv(kChildVariable)) actAsChild(role);
    // ESC alone (it waits for more, then is the ESC key), F1 as the
    // terminal's escape sequence, ALT+C as ESC and "c", a plain letter.
    ScriptedServices s("<Esc><F1><A-c>x");
    EXPECT_EQ(runChild(s, "keys", "DrawsTheModelAndDecodesKeysInATerminal"), 0);
    // The final screen is left on the terminal's normal screen.
    EXPECT_EQ(s.line(1).substr(0, 14), "Esc F1 A-c x  ");
    EXPECT_EQ(s.screen.model().at(2, 3), (Cell{0xC9, 0x1E}));
    EXPECT_EQ(s.screen.model().at(2, 4), (Cell{0xCD, 0x1E}));
    EXPECT_EQ(s.screen.model().cursor.line, 3);
}

TEST(TerminalBackendTest, ASignalPutsTheTerminalBack) {
    if (const char* role = std::getenv(kChildVariable)) actAsChild(role);
    ScriptedServices s;
    EXPECT_EQ(runChild(s, "signal", "ASignalPutsTheTerminalBack"), 128 + SIGTERM);
    // The alternate screen was left: what was there before shows again.
    EXPECT_EQ(s.line(10).substr(0, 6), "before");
    EXPECT_EQ(s.screen.model().at(2, 3).character, ' ');
}

// xterm sends ALT+letter as ESC and the letter only when asked to: the
// backend asks at the start, and gives the terminal back its own setting.
TEST(TerminalBackendTest, AsksTheTerminalForAltAsEscAndGivesItsSettingBack) {
    int master = -1;
    winsize size{25, 80, 0, 0};
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("TERM", "xterm", 1);
        { TerminalBackend terminal{Settings{}}; }
        std::_Exit(0);
    }
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
    close(master);
    waitpid(child, nullptr, 0);
    size_t saved = bytes.find("\x1b[?1036;1039s");
    size_t asked = bytes.find("\x1b[?1036;1039h");
    size_t restored = bytes.find("\x1b[?1036;1039r");
    size_t left = bytes.rfind("\x1b[?1049l");
    ASSERT_NE(saved, std::string::npos);
    ASSERT_NE(asked, std::string::npos);
    ASSERT_NE(restored, std::string::npos);
    EXPECT_LT(saved, asked);
    EXPECT_LT(asked, restored);
    EXPECT_LT(restored, left);
}

// Without raw mode there is no screen: a terminal that refuses the mode
// (here the program is in the background of its terminal) is told nothing,
// keeps the modes it had, and the backend says why it did not start.
TEST(TerminalBackendTest, ATerminalThatRefusesRawModeGetsNoScreenAndKeepsItsModes) {
    testing::BackgroundRun run = testing::runInTheBackgroundOfATerminal([] {
        setenv("TERM", "xterm", 1);
        termios before{};
        termios after{};
        if (tcgetattr(STDIN_FILENO, &before) != 0) return 2;
        std::string report = "started";
        try {
            TerminalBackend terminal{Settings{}};
        } catch (const std::runtime_error& e) {
            report = e.what();
        }
        if (tcgetattr(STDIN_FILENO, &after) != 0) return 3;
        bool kept = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
                    before.c_cflag == after.c_cflag && before.c_lflag == after.c_lflag &&
                    std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
        report += kept ? "; modes kept" : "; modes changed";
        return write(STDOUT_FILENO, report.data(), report.size()) == ssize_t(report.size()) ? 0 : 4;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // The report is all the terminal got: no alternate screen, no colours.
    EXPECT_EQ(run.shown, "the terminal cannot be set up for the screen; modes kept");
}

}  // namespace
}  // namespace meridock
