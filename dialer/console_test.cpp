#include "dialer/console.h"

#include <gtest/gtest.h>

#include <thread>

#include "dialer/pty_pair.h"

namespace meridock {
namespace {

using testing::PtyPair;

bool inputWaiting(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, 0) == 1;
}

// Waits (with patience, not as a measure) until the console has taken the
// terminal out of line mode.
bool waitForKeyMode(const PtyPair& terminal) {
    for (int i = 0; i < 10000; ++i) {
        if (!(terminal.slaveSettings().c_lflag & ECHO)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(TerminalConsole, WritesALine) {
    PtyPair terminal;
    TerminalConsole console(terminal.slave(), terminal.slave());
    console.writeLine("Port #5 does not exist.");
    EXPECT_EQ(terminal.read("\n"), "Port #5 does not exist.\r\n");
}

TEST(TerminalConsole, ReadsOneWholeKeyWithoutEchoAndRestoresTheTerminal) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a letter", "x"},
        {"F5", "\x1b[15~"},
        {"CTRL+C", "\x03"},
        {"ENTER", "\r"},
    };
    for (const Case& c : cases) {
        PtyPair terminal;
        termios before = terminal.slaveSettings();
        TerminalConsole console(terminal.slave(), terminal.slave());
        std::thread waiting([&] { console.waitForKey(); });
        ASSERT_TRUE(waitForKeyMode(terminal)) << c.name;
        terminal.type(c.bytes);
        waiting.join();

        EXPECT_EQ(terminal.read(), "") << c.name << ": nothing echoed";
        EXPECT_FALSE(inputWaiting(terminal.slave())) << c.name << ": nothing of the key left";
        termios after = terminal.slaveSettings();
        EXPECT_EQ(after.c_lflag, before.c_lflag) << c.name;
        EXPECT_EQ(after.c_iflag, before.c_iflag) << c.name;
    }
}

TEST(TerminalConsole, InputThatIsNotATerminalGivesOneByteOrItsEnd) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_EQ(write(pipeFds[1], "ab", 2), 2);
    TerminalConsole console(pipeFds[0], STDOUT_FILENO);
    console.waitForKey();
    char rest = 0;
    ASSERT_EQ(read(pipeFds[0], &rest, 1), 1);
    EXPECT_EQ(rest, 'b') << "only one byte taken";
    close(pipeFds[1]);
    console.waitForKey();  // the end of the input: returns
    close(pipeFds[0]);
}

}  // namespace
}  // namespace meridock
