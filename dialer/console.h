#pragma once
#include <string_view>

namespace meridock {

// The dialer's console: a line of text written at the cursor, and one key.
class Console {
public:
    virtual ~Console() = default;
    // The text and a new line.
    virtual void writeLine(std::string_view text) = 0;
    // Waits for one key, which is not shown and not examined.
    virtual void waitForKey() = 0;
};

// The console on file descriptors (the program's standard input and output).
// A terminal input is read without echo and without line editing; CTRL+C and
// the like count as keys too. The rest of a key that sends several bytes (a
// function key's escape sequence) is read with it, so nothing of it is left
// over for the program that runs next; the terminal is left as it was found.
// Input that is not a terminal gives one byte; its end counts as a key.
class TerminalConsole : public Console {
public:
    TerminalConsole(int inputFd, int outputFd) : input_(inputFd), output_(outputFd) {}
    void writeLine(std::string_view text) override;
    void waitForKey() override;

private:
    int input_;
    int output_;
};

}  // namespace meridock
