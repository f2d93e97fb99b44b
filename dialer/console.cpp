#include "dialer/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "services/terminal/raw_mode.h"

namespace meridock {

namespace {

// The bytes of one key arrive together; a pause this long ends the key.
constexpr int kKeyTailMs = 25;

// One byte; false at the end of the input or on an error.
bool readByte(int fd) {
    char byte;
    for (;;) {
        ssize_t n = read(fd, &byte, 1);
        if (n >= 0) return n == 1;
        if (errno != EINTR) return false;
    }
}

bool moreWithin(int fd, int milliseconds) {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, milliseconds) == 1 && (waiting.revents & POLLIN);
}

}  // namespace

TerminalConsole::TerminalConsole(int inputFd, int outputFd) : input_(inputFd), output_(outputFd) {
    termios settings{};
    if (tcgetattr(input_, &settings) != 0) return;
    // A terminal that keeps its line mode is left as it was: nothing to give
    // back at the end.
    if (setTerminalMode(input_, keyAtATimeMode(settings))) saved_ = settings;
}

TerminalConsole::~TerminalConsole() {
    if (saved_) tcsetattr(input_, TCSANOW, &*saved_);
}

void TerminalConsole::writeLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = write(output_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void TerminalConsole::waitForKey() {
    if (!readByte(input_) || !saved_) return;
    while (moreWithin(input_, kKeyTailMs) && readByte(input_)) {
    }
}

}  // namespace meridock
