#include "lister/terminal.h"

#include <poll.h>
#include <sys/statvfs.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>

#include "services/terminal/raw_mode.h"

namespace meridock {
namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
// How long the rest of a key's escape sequence may take to arrive.
constexpr int kSequenceGapMs = 25;
constexpr char kTerminalReset[] = "\x1b[r\x1b[0m\x1b[?7h";

// The terminal as it was found, for the destructor and the signal handler.
termios savedMode;
volatile sig_atomic_t modeSaved = 0;

void restoreMode() {
    if (modeSaved) tcsetattr(kInput, TCSANOW, &savedMode);
}

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

void onEndingSignal(int signal) {
    restoreMode();
    [[maybe_unused]] ssize_t written = ::write(kOutput, kTerminalReset, sizeof kTerminalReset - 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Reads up to `count` bytes (at most 64) if they arrive within the time;
// gives false when nothing came.
bool readPending(int timeoutMs, size_t count) {
    pollfd input{kInput, POLLIN, 0};
    if (poll(&input, 1, timeoutMs) <= 0 || !(input.revents & (POLLIN | POLLHUP))) return false;
    char bytes[64];
    return ::read(kInput, bytes, std::min(count, sizeof bytes)) > 0;
}

}  // namespace

Terminal::Terminal() {
    for (int signal : kEndingSignals) std::signal(signal, onEndingSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (!isatty(kInput) || tcgetattr(kInput, &savedMode) != 0) return;
    // A terminal that keeps its line mode is read as any other input.
    if (!setTerminalMode(kInput, keyAtATimeMode(savedMode))) return;
    isTerminal_ = true;
    modeSaved = 1;
}

Terminal::~Terminal() {
    if (!isTerminal_) return;
    // Keys typed ahead stay for whatever reads the terminal next.
    tcsetattr(kInput, TCSANOW, &savedMode);
    modeSaved = 0;
}

void Terminal::waitForKey() {
    if (!isTerminal_) {
        readPending(0, 1);
        return;
    }
    char byte;
    while (::read(kInput, &byte, 1) < 0 && errno == EINTR) {
    }
    while (readPending(kSequenceGapMs, 64)) {
    }
}

void Terminal::write(std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(kOutput, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere to show it; the listing has no one to tell
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
}

uint64_t freeSpace(const std::filesystem::path& path) {
    struct statvfs disk {};
    if (statvfs(path.c_str(), &disk) != 0) return 0;
    uint64_t bytes;
    if (__builtin_mul_overflow(static_cast<uint64_t>(disk.f_bavail),
                               static_cast<uint64_t>(disk.f_frsize), &bytes))
        return std::numeric_limits<uint64_t>::max();
    return bytes;
}

}  // namespace meridock
