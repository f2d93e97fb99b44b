/*
 * Runs TerminalConsole on a pseudo-terminal, where the test types keys and reads the output from
 * the other end, and once on a pipe. The cases cover the written line, a key taken whole and
 * without echo, settings put back at the end, the wait itself, and input that is no terminal.
 */
#include "dialer/console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dialer/pty_pair.h"

namespace meridock {
namespace {

using testing::PtyPair;

// A timeout of 0 makes poll answer at once, so this never waits for input.
bool inputWaiting(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, 0) == 1;
}

TEST(TerminalConsole, WritesALine) {
    PtyPair terminal;
    TerminalConsole console(terminal.slave(), terminal.slave());
    console.writeLine("Port #5 does not exist.");
    // The console writes only the line feed; the terminal's output processing adds the CR.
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
        {
            // The inner block ends the console's life before the settings are read again, since
            // its destructor puts them back.
            TerminalConsole console(terminal.slave(), terminal.slave());
            // Typed while the number is being dialed, before the key is asked for.
            terminal.type(c.bytes);
            console.writeLine("Dialed");
            console.waitForKey();
            EXPECT_EQ(terminal.read(), "Dialed\r\n") << c.name << ": nothing echoed";
            EXPECT_FALSE(inputWaiting(terminal.slave())) << c.name << ": nothing of the key left";
        }
        termios after = terminal.slaveSettings();
        EXPECT_EQ(after.c_lflag, before.c_lflag) << c.name;
        EXPECT_EQ(after.c_iflag, before.c_iflag) << c.name;
    }
}

TEST(TerminalConsole, WaitsForTheKey) {
    PtyPair terminal;
    TerminalConsole console(terminal.slave(), terminal.slave());
    // Atomic because the waiting thread sets it while the test reads it.
    std::atomic<bool> done = false;
    std::thread waiting([&] {
        console.waitForKey();
        done = true;
    });
    EXPECT_EQ(terminal.read(), "");
    EXPECT_FALSE(done) << "still waiting";
    terminal.type(" ");
    waiting.join();
    EXPECT_TRUE(done);
}

TEST(TerminalConsole, InputThatIsNotATerminalGivesOneByteOrItsEnd) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_EQ(write(pipeFds[1], "ab", 2), 2);
    // A pipe has no terminal settings, so saved_ stays empty and waitForKey returns after one byte
    // without looking for the rest of a key.
    TerminalConsole console(pipeFds[0], STDOUT_FILENO);
    console.waitForKey();
    char rest = 0;
    ASSERT_EQ(read(pipeFds[0], &rest, 1), 1);
    EXPECT_EQ(rest, 'b') << "only one byte taken";
    // With the writing end closed, read returns 0; while it was open, the next wait would block.
    close(pipeFds[1]);
    console.waitForKey();  // the end of the input: returns
    close(pipeFds[0]);
}

}  // namespace
}  // namespace meridock
