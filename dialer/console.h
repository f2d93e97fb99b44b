#pragma once
#include <termios.h>

#include <optional>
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
// For its whole life a terminal input is without echo and without line
// editing, so that keys typed while the number is dialed do not show (they
// wait, and the first of them is the key); CTRL+C and the like count as keys
// too. The rest of a key that sends several bytes (a function key's escape
// sequence) is read with it, so nothing of it is left over for the program
// that runs next. The terminal settings are put back when the console goes.
// Input that is not a terminal gives one byte; its end counts as a key.
class TerminalConsole : public Console {
  public:
    TerminalConsole(int inputFd, int outputFd);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void writeLine(std::string_view text) override;
    void waitForKey() override;

  private:
    int input_;
    int output_;
    std::optional<termios> saved_;  // the terminal's settings, when the input is one
};

}  // namespace meridock
