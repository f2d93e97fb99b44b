#include "services/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "services/base/settings.h"
#include "services/terminal/key_decoder.h"
#include "services/terminal/raw_mode.h"
#include "services/terminal/terminal_type.h"
#include "services/terminal/terminal_writer.h"

namespace meridock {
namespace {

using Clock = std::chrono::steady_clock;

// How long the rest of an escape sequence may take to arrive before a bare
// ESC counts as the ESC key.
constexpr auto kEscapeWait = std::chrono::milliseconds(25);

// ALT+letter must arrive as ESC and the letter: xterm sends the bare letter
// (or sets its eighth bit) unless asked for the ESC (modes 1036 and 1039,
// kept and given back as the user had them). Other terminals ignore them.
constexpr char kEnterSequence[] =
    "\x1b[?1049h\x1b[?7l\x1b[?1036;1039s\x1b[?1036;1039h\x1b[0m\x1b[2J";
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1036;1039r\x1b[?1049l";
// GNU screen keeps those two modes to itself, so in a screen window the
// request also goes to the terminal around it, through screen's pass-through
// (ESC P ... ESC \); that is where ALT+letter is turned into bytes.
constexpr char kEnterThroughScreen[] = "\x1bP\x1b[?1036;1039s\x1b[?1036;1039h\x1b\\";
constexpr char kLeaveThroughScreen[] = "\x1bP\x1b[?1036;1039r\x1b\\";

// What the signal handlers need to put the terminal back: plain data only.
struct SavedTerminal {
    termios settings{};
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t endSignal = 0;  // one of kEndingSignals received
    volatile sig_atomic_t throughScreen = 0;  // in a GNU screen window
    int winchPipe[2] = {-1, -1};          // wakes the key wait: resized or ending
};
SavedTerminal gSaved;

constexpr int kRestoringSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// These end the session at the next key wait instead, so that the files are
// closed and unsaved work is kept on the way out (a file operation under way
// always completes). In raw mode the keyboard sends none of them: they come
// from kill, a closed terminal or a logout.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr size_t kHandledSignals = std::size(kRestoringSignals) + std::size(kEndingSignals);

void restoreTerminal() {
    if (!gSaved.active) return;
    gSaved.active = 0;
    ssize_t ignored = write(STDOUT_FILENO, kLeaveSequence, sizeof kLeaveSequence - 1);
    if (gSaved.throughScreen)
        ignored = write(STDOUT_FILENO, kLeaveThroughScreen, sizeof kLeaveThroughScreen - 1);
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSANOW, &gSaved.settings);
}

// Restores the terminal, then lets the signal do what it would have done.
void onFatalSignal(int signal) {
    restoreTerminal();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void wakeKeyWait() {
    int saved = errno;
    char byte = 1;
    ssize_t ignored = write(gSaved.winchPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

void onResize(int) { wakeKeyWait(); }

void onEndingSignal(int signal) {
    gSaved.endSignal = signal;
    wakeKeyWait();
}

void writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, 100);
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

// Eight colours where the terminal has no bright ones; SCRNCTRL COLOURS=8 or
// 16 says so where TERM does not tell.
TerminalWriter::Colours coloursFor(const char* term, const Settings& settings) {
    std::string setting = settings.get("COLOURS", "");
    if (setting == "8") return TerminalWriter::Colours::Eight;
    if (setting == "16") return TerminalWriter::Colours::Sixteen;
    std::string_view t = term ? term : "";
    if (t == "linux" || t.starts_with("linux-") || t == "vt100" || t == "vt220" || t == "ansi")
        return TerminalWriter::Colours::Eight;
    return TerminalWriter::Colours::Sixteen;
}

}  // namespace

struct TerminalBackend::Impl {
    KeyDecoder decoder;
    TerminalWriter writer;
    ScreenModel model;
    bool haveModel = false;
    bool tooSmall = false;
    Clock::time_point lastInput{};
    struct sigaction previous[kHandledSignals + 1]{};

    Impl(KeyDecoder::Flavour flavour, TerminalWriter::Colours colours,
         TerminalWriter::Characters characters)
        : decoder(flavour), writer(colours, characters) {}

    void redraw() {
        if (!tooSmall && haveModel) writeAll(writer.update(model));
    }

    // A terminal smaller than the screen gets a notice instead, until it is
    // large enough again; a larger one shows the screen at its top left.
    void checkSize() {
        winsize size{};
        int rows = kScreenLines, columns = kScreenColumns;
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows = size.ws_row;
            columns = size.ws_col;
        }
        tooSmall = rows < kScreenLines || columns < kScreenColumns;
        std::string out = "\x1b[0m\x1b[2J";
        writer.invalidate();
        if (tooSmall) {
            std::string notice[] = {
                "The screen needs 80 x 25 characters;",
                "this terminal has " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
                "Please make it larger.",
            };
            out += "\x1b[?25l";
            for (int i = 0; i < 3 && i < rows; ++i)
                out += "\x1b[" + std::to_string(i + 1) + ";1H" +
                       notice[i].substr(0, static_cast<size_t>(columns));
        }
        writeAll(out);
        redraw();
    }
};

TerminalBackend::TerminalBackend(const Settings& settings) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("the screen needs a terminal");
    if (gSaved.active) throw std::logic_error("a terminal backend is already active");
    const char* term = std::getenv("TERM");
    if (auto problem = unusableTerminal(term)) throw std::runtime_error(*problem);
    impl_ = std::make_unique<Impl>(
        keyFlavourFor(term ? term : ""), coloursFor(term, settings),
        localeIsUtf8() ? TerminalWriter::Characters::Utf8 : TerminalWriter::Characters::Ascii);

    if (tcgetattr(STDIN_FILENO, &gSaved.settings) != 0)
        throw std::runtime_error("cannot read the terminal settings");
    if (gSaved.winchPipe[0] < 0 && pipe2(gSaved.winchPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot watch the terminal size");

    // Without raw mode keys would echo and wait for ENTER: no screen at all
    // is better than that.
    if (!setTerminalMode(STDIN_FILENO, rawMode(gSaved.settings)))
        throw std::runtime_error("the terminal cannot be set up for the screen");
    gSaved.active = 1;

    struct sigaction restoring {};
    restoring.sa_handler = onFatalSignal;
    sigemptyset(&restoring.sa_mask);
    for (size_t i = 0; i < std::size(kRestoringSignals); ++i)
        sigaction(kRestoringSignals[i], &restoring, &impl_->previous[i]);
    struct sigaction ending {};
    ending.sa_handler = onEndingSignal;
    sigemptyset(&ending.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &ending, &impl_->previous[std::size(kRestoringSignals) + i]);
    struct sigaction resize {};
    resize.sa_handler = onResize;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &impl_->previous[kHandledSignals]);

    gSaved.throughScreen = insideGnuScreen(term, std::getenv("STY"), std::getenv("TMUX"));
    writeAll(kEnterSequence);
    if (gSaved.throughScreen) writeAll(kEnterThroughScreen);
    impl_->checkSize();
}

TerminalBackend::~TerminalBackend() {
    restoreTerminal();
    for (size_t i = 0; i < std::size(kRestoringSignals); ++i)
        sigaction(kRestoringSignals[i], &impl_->previous[i], nullptr);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &impl_->previous[std::size(kRestoringSignals) + i], nullptr);
    sigaction(SIGWINCH, &impl_->previous[kHandledSignals], nullptr);
}

void TerminalBackend::present(const ScreenModel& model) {
    impl_->model = model;
    impl_->haveModel = true;
    impl_->redraw();
}

std::optional<PcKey> TerminalBackend::pollKey(int timeoutMs) {
    const auto start = Clock::now();
    bool polled = false;
    for (;;) {
        if (gSaved.endSignal) throw SessionEnded(gSaved.endSignal);
        while (auto k = impl_->decoder.next()) {
            if (!impl_->tooSmall) return k;
            bell();  // the screen cannot be seen: keys are refused
        }
        auto now = Clock::now();
        if (impl_->decoder.incomplete() && now - impl_->lastInput >= kEscapeWait) {
            impl_->decoder.expire();
            continue;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::milliseconds(timeoutMs) -
                        std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
            if (left.count() <= 0 && polled) return std::nullopt;
            wait = static_cast<int>(std::max<long>(left.count(), 0));
        }
        if (impl_->decoder.incomplete()) {
            auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
                kEscapeWait - (now - impl_->lastInput));
            int restMs = static_cast<int>(rest.count()) + 1;
            wait = wait < 0 ? restMs : std::min(wait, restMs);
        }

        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gSaved.winchPipe[0], POLLIN, 0}};
        int ready = poll(fds, 2, wait);
        polled = true;
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot read the keyboard");
        }
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (read(gSaved.winchPipe[0], drain, sizeof drain) > 0) {
            }
            impl_->checkSize();
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[256];
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                impl_->decoder.feed(std::string_view(buffer, static_cast<size_t>(n)));
                impl_->lastInput = Clock::now();
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                throw std::runtime_error("the terminal has gone");
            }
        }
    }
}

void TerminalBackend::bell() { writeAll("\a"); }

int TerminalBackend::inputDescriptor() const { return STDIN_FILENO; }

void TerminalBackend::leaveWithFinalScreen(const ScreenModel& model) {
    if (!gSaved.active) return;
    int last = kScreenLines;
    auto blank = [&](int line) {
        for (int column = 1; column <= kScreenColumns; ++column)
            if (model.at(line, column).character != ' ') return false;
        return true;
    };
    while (last > 0 && blank(last)) --last;

    std::string out = kLeaveSequence;
    if (gSaved.throughScreen) out += kLeaveThroughScreen;
    for (int line = 1; line <= last; ++line) {
        int end = kScreenColumns;
        while (end > 0 && model.at(line, end).character == ' ') --end;
        int pen = -1;
        for (int column = 1; column <= end; ++column) {
            const Cell& c = model.at(line, column);
            if (c.attribute != pen) {
                out += impl_->writer.sgr(c.attribute);
                pen = c.attribute;
            }
            impl_->writer.appendCharacter(out, c.character);
        }
        out += "\x1b[0m\r\n";
    }
    gSaved.active = 0;
    writeAll(out);
    tcsetattr(STDIN_FILENO, TCSANOW, &gSaved.settings);
}

}  // namespace meridock
