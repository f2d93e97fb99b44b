#include "services/programs/pty_runner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "services/testing.h"

namespace meridock {
namespace {

using testing::OfficeFolder;
using testing::ScriptedServices;

uint8_t runShell(ScriptedServices& s, const std::string& command) {
    return runInPseudoTerminal(s.screen, {"/bin/sh", "-c", command});
}

TEST(PtyRunnerTest, ColouredBoxCharactersLandInTheModel) {
    ScriptedServices s;
    // A double frame corner and line in bright yellow on blue at line 5,
    // column 10, then a blinking red-on-white "!" at line 6, column 1.
    runShell(s,
             "printf '\\033[5;10H\\033[1;33;44m\\342\\225\\224\\342\\225\\220\\033[0m"
             "\\033[6;1H\\033[5;31;47m!\\033[0m'");
    const ScreenModel& m = s.screen.model();
    EXPECT_EQ(m.at(5, 10), (Cell{0xC9, 0x1E}));
    EXPECT_EQ(m.at(5, 11), (Cell{0xCD, 0x1E}));
    EXPECT_EQ(m.at(6, 1), (Cell{'!', 0xF4}));
    EXPECT_EQ(m.at(5, 12), (Cell{' ', 0x07}));
    EXPECT_EQ(m.cursor, (Position{6, 2}));
}

TEST(PtyRunnerTest, TheChildStartsOnACopyOfTheModel) {
    ScriptedServices s;
    s.screen.display({3, 1}, "kept \xC9\xCD\xBB", brightStyle(colour::kWhite, colour::kRed));
    s.screen.display({20, 1}, "to be cleared", TextStyle{});
    s.screen.setCursor({10, 5});
    runShell(s, "printf 'here\\033[K\\033[20;1H\\033[2K'");
    EXPECT_EQ(s.line(3).substr(0, 8), "kept \xC9\xCD\xBB");
    EXPECT_EQ(s.attribute(3, 1), 0x4F);
    EXPECT_EQ(s.line(10).substr(0, 10), "    here  ");
    EXPECT_EQ(s.line(20), std::string(80, ' '));
}

TEST(PtyRunnerTest, TheChildReceivesKeys) {
    ScriptedServices s("ab<Enter>");
    runShell(s, "stty -echo; IFS= read -r k; printf '\\033[1;1Hgot:%s' \"$k\"");
    EXPECT_EQ(s.line(1).substr(0, 6), "got:ab");
    EXPECT_EQ(s.backend.keysLeft(), 0u);
}

TEST(PtyRunnerTest, WithTheScriptOverTheChildIsJustWaitedFor) {
    ScriptedServices s;
    EXPECT_EQ(runShell(s, "sleep 0.1; exit 4"), 4);
}

TEST(PtyRunnerTest, AKeyTheChildNeverReadIsLeftForTheCaller) {
    // A program that reads keys one by one (raw, as the lister and the dialer
    // do) and ends without reading this one.
    ScriptedServices s("x<Enter>");
    EXPECT_EQ(runShell(s, "stty raw -echo; sleep 0.2; exit 3"), 3);
    EXPECT_EQ(s.backend.keysLeft(), 2u);
    EXPECT_EQ(s.screen.readKey(), 'x');
}

TEST(PtyRunnerTest, TheChildHasAUtf8XtermOf80By25) {
    ScriptedServices s;
    runShell(s,
             "printf '%s %s' \"$TERM\" \"$(stty size)\"; case \"$LANG\" in *UTF-8*) printf ' "
             "utf8';; esac");
    EXPECT_EQ(s.line(1).substr(0, 27), "xterm-256color 25 80 utf8  ");
}

// A backend whose key descriptor comes with a descriptor limit so low that
// the runner's wait (poll) fails; the limit is back at the next screen update
// (the sanitizers' own checks need descriptors).
struct BackendThatBreaksTheWait : ScriptedBackend {
    int inputDescriptor() const override {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit one{1, saved.rlim_max};
        setrlimit(RLIMIT_NOFILE, &one);
        return -1;
    }
    void present(const ScreenModel& model) override {
        if (saved.rlim_max != 0) setrlimit(RLIMIT_NOFILE, &saved);
        ScriptedBackend::present(model);
    }
    mutable rlimit saved{0, 0};
};

// When the runner can no longer wait, the child does not live on unseen:
// it is hung up and reaped, and its status says it did not end by itself.
TEST(PtyRunnerTest, AFailedWaitHangsTheChildUpAndSaysSo) {
    pid_t tester = fork();
    ASSERT_GE(tester, 0);
    if (tester == 0) {
        const Settings settings;
        BackendThatBreaksTheWait backend;
        Screen screen(backend, settings);
        const uint8_t result = runInPseudoTerminal(screen, {"/bin/sh", "-c", "sleep 30"});
        const bool reaped = waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
        _exit(result == 128 + SIGHUP ? (reaped ? 0 : 2) : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong status, 2: the child not reaped";
}

TEST(ProgramsRunTest, CommandLinesRunThroughComspecOrTheShell) {
    OfficeFolder office;
    ScriptedServices s;
    office.write("shell", "#!/bin/sh\nprintf 'shell %s %s' \"$1\" \"$2\"\n");
    chmod((office.path() / "shell").c_str(), 0755);

    testing::Environment environment;
    s.programs.setCommandLine("echo plain");
    environment.set("COMSPEC", nullptr);
    EXPECT_EQ(s.programs.runCommandLine(), 0);
    EXPECT_EQ(s.line(1).substr(0, 5), "plain");

    environment.set("COMSPEC", (office.path() / "shell").c_str());
    s.programs.setCommandLine("dir *.LTR");
    s.programs.runCommandLine();
    EXPECT_EQ(s.line(2).substr(0, 18), "shell -c dir *.LTR");
}

TEST(ProgramsRunTest, TheSystemsOwnProgramsComeFromTheProgramDirectory) {
    OfficeFolder office;
    ScriptedServices s;
    std::filesystem::create_directory(office.path() / "bin dir");
    office.write("bin dir/tintlist", "#!/bin/sh\nprintf 'lister %s' \"$1\"; exit 7\n");
    chmod((office.path() / "bin dir/tintlist").c_str(), 0755);
    s.programs.setProgramDirectory((office.path() / "bin dir").string());
    s.programs.setCommandLine("TintList *.LTR");
    EXPECT_EQ(s.programs.runCommandLine(), 7);
    EXPECT_EQ(s.line(1).substr(0, 12), "lister *.LTR");
}

TEST(ProgramsRunTest, AProgramThatCannotBeFoundGivesTheShellsResult) {
    ScriptedServices s;
    s.programs.setCommandLine("no-such-program-here");
    EXPECT_EQ(s.programs.runCommandLine(), 127);
}

}  // namespace
}  // namespace meridock
