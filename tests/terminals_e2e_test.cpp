// The real meridock on the terminals it meets: xterm-compatible ones, tmux,
// GNU screen and the Linux console; a terminal it cannot use; a locale
// without UTF-8.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "services/base/fixed_text.h"
#include "services/programs/pty_runner.h"
#include "services/testing.h"
#include "tests/background_terminal.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

using namespace std::chrono_literals;
using testing::OfficeFolder;
using testing::ScriptedServices;
using testing::shellWord;
using testing::showingExitCode;
using testing::toTheMainMenu;
using testing::TmuxSession;

const std::string kMeridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
constexpr const char* kMenuTitle = "M  E  R  I  D  O  C  K";

TEST(Terminals, WithoutATerminalThatPlacesTheCursorItEndsAtOnceWithOneLine) {
    struct Case {
        std::vector<std::string> environment;  // words for env(1) before the program
        std::string line;
    };
    const Case cases[] = {
        {{"-u", "TERM"},
         "meridock: TERM is not set; start it in xterm, tmux, screen or the Linux console"},
        {{"TERM="},
         "meridock: TERM is not set; start it in xterm, tmux, screen or the Linux console"},
        {{"TERM=dumb"},
         "meridock: TERM=dumb cannot place the cursor; start it in xterm, tmux, screen or the "
         "Linux console"},
    };
    for (const Case& c : cases) {
        OfficeFolder office;
        ScriptedServices s;
        std::vector<std::string> argv{"/usr/bin/env"};
        argv.insert(argv.end(), c.environment.begin(), c.environment.end());
        argv.push_back(kMeridock);
        EXPECT_EQ(runInPseudoTerminal(s.screen, argv), 1) << c.line;
        // One line of text (the terminal wraps it at 80 columns), nothing else.
        std::string shown;
        for (int n = 1; n <= 25; ++n) shown += s.line(n);
        EXPECT_EQ(trimRight(shown), c.line) << s.dump();
        EXPECT_FALSE(office.exists("MERIDOCK.CFG"));
    }
}

// A terminal that refuses raw mode (here: meridock is in the background of
// its terminal) gets one line and nothing else; no office file is touched.
TEST(Terminals, ATerminalThatRefusesRawModeEndsItAtOnceWithOneLine) {
    OfficeFolder office;
    testing::BackgroundRun run = testing::runInTheBackgroundOfATerminal([] {
        setenv("TERM", "xterm", 1);
        execl(kMeridock.c_str(), kMeridock.c_str(), nullptr);
        return 127;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.shown, "meridock: the terminal cannot be set up for the screen\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(office.path()));
}

TEST(Terminals, InALocaleWithoutUtf8TheBoxesArePlainAscii) {
    OfficeFolder office;
    ScriptedServices s("<Esc><Enter><Esc>x");
    EXPECT_EQ(runInPseudoTerminal(s.screen, {"/usr/bin/env", "LC_ALL=C", "LANG=C", kMeridock}), 0);
    // The closing box, left on the terminal after "X".
    const std::string edge(28, '=');
    std::string screen = s.dump();
    EXPECT_NE(screen.find("+" + edge + "+"), std::string::npos) << screen;
    EXPECT_NE(screen.find("|   Tel. (802) 555-0142      |"), std::string::npos) << screen;
    for (int line = 1; line <= 25; ++line)
        for (int column = 1; column <= 80; ++column)
            EXPECT_LT(s.screen.model().at(line, column).character, 0x80) << line << "," << column;
}

TEST(Terminals, TheMenuAndItsKeysWorkOnEveryKindOfTerminal) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* term;
        bool eightColours;  // bold stands for bright
    };
    const Case cases[] = {
        {"xterm-256color", false}, {"xterm", false}, {"screen", false},
        {"tmux-256color", false},  {"linux", true},
    };
    for (const Case& c : cases) {
        OfficeFolder office;
        TmuxSession tmux("terminals");
        // (tmux sets TERM for the session itself, so env sets it for the program.)
        tmux.start(office.path(),
                   showingExitCode(std::string("env TERM=") + c.term + " " + shellWord(kMeridock)));
        ASSERT_TRUE(toTheMainMenu(tmux)) << c.term;

        // The title is bright yellow: bold and yellow where there are eight colours.
        const std::string colours = tmux.screenWithColours();
        if (c.eightColours) {
            EXPECT_NE(colours.find("\x1b[1m"), std::string::npos) << c.term;
            EXPECT_NE(colours.find("\x1b[33mM  E  R  I  D  O  C  K"), std::string::npos) << c.term;
            EXPECT_EQ(colours.find("\x1b[9"), std::string::npos) << c.term;
        } else {
            EXPECT_NE(colours.find("\x1b[93mM  E  R  I  D  O  C  K"), std::string::npos) << c.term;
        }

        // A modified function key, then ESC, then a letter.
        tmux.send("M-F10");
        EXPECT_TRUE(tmux.waitFor("Give name of program to run and hit ENTER")) << c.term;
        tmux.send("Escape");
        EXPECT_TRUE(tmux.waitFor(kMenuTitle)) << c.term;
        tmux.send("x");
        EXPECT_TRUE(tmux.waitFor("exit code 0")) << c.term << "\n" << tmux.screen();
    }
}

TEST(Terminals, InsideGnuScreen) {
    if (!testing::tmuxInstalled() || std::system("command -v screen >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux or GNU screen is not installed";
    OfficeFolder office;
    TmuxSession tmux("screen");
    // GNU screen sets TERM itself ("screen") and waits a moment after ESC
    // for the rest of a sequence, so the keys go slower.
    const std::string inside = showingExitCode(shellWord(kMeridock));
    tmux.start(office.path(), "screen -q sh -c " + shellWord(inside));
    ASSERT_TRUE(toTheMainMenu(tmux, 500ms));
    tmux.send("M-F10", 500ms);
    EXPECT_TRUE(tmux.waitFor("Give name of program to run and hit ENTER")) << tmux.screen();
    tmux.send("Escape", 500ms);
    EXPECT_TRUE(tmux.waitFor(kMenuTitle)) << tmux.screen();
    tmux.send("x");
    EXPECT_TRUE(tmux.waitFor("exit code 0")) << tmux.screen();
    EXPECT_TRUE(tmux.waitFor("╚════════════════════════════╝")) << tmux.screen();
}

}  // namespace
}  // namespace meridock
