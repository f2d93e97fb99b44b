#include "dialer/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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
    termios saved{};
    if (tcgetattr(input_, &saved) != 0) {
        readByte(input_);
        return;
    }
    termios keyMode = saved;
    keyMode.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    keyMode.c_iflag &= ~(IXON | ICRNL);
    keyMode.c_cc[VMIN] = 1;
    keyMode.c_cc[VTIME] = 0;
    tcsetattr(input_, TCSANOW, &keyMode);
    if (readByte(input_)) {
        while (moreWithin(input_, kKeyTailMs) && readByte(input_)) {
        }
    }
    tcsetattr(input_, TCSANOW, &saved);
}

}  // namespace meridock
