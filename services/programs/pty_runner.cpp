#include "services/programs/pty_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <optional>
#include <string_view>
#include <utility>

#include "services/base/cp437.h"
#include "services/base/descriptor.h"
#include "services/base/write_all.h"
#include "services/programs/child_output_filter.h"
#include "services/screen/screen.h"
#include "services/terminal/terminal_writer.h"

namespace meridock {
namespace {

// How long a scripted run waits for the child to fall quiet before it hands
// over the next key (and every process of its terminal is asleep).
constexpr int kQuietMs = 30;
// After a scripted ESC the next key waits until the child has read the ESC and
// then written something (what the ESC did), or this long after it was read:
// a child decoding keys takes an ESC followed closely by a key as ALT+key,
// however busy the machine.
constexpr auto kEscapeEffectWait = std::chrono::seconds(1);

// ANSI colour number (red 1, green 2, blue 4) to PC colour bits.
constexpr std::array<uint8_t, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

struct PcRgb {
    int red, green, blue;
};
// The sixteen PC colours as terminals show them, by PC colour number.
constexpr std::array<PcRgb, 16> kPcPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

uint8_t nearestPcColour(int red, int green, int blue) {
    uint8_t best = 0;
    long bestDistance = -1;
    for (uint8_t i = 0; i < kPcPalette.size(); ++i) {
        long dr = red - kPcPalette[i].red, dg = green - kPcPalette[i].green,
             db = blue - kPcPalette[i].blue;
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The PC colour number (0-15) of a libvterm colour that is not a default.
uint8_t pcColour(VTermScreen* screen, VTermColor colour) {
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        uint8_t idx = colour.indexed.idx;
        return static_cast<uint8_t>(kAnsiToPc[idx & 7] | (idx & 8));
    }
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return nearestPcColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

uint8_t pcAttribute(VTermScreen* screen, const VTermScreenCell& cell) {
    uint8_t foreground = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : pcColour(screen, cell.fg);
    uint8_t background = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : pcColour(screen, cell.bg) & 7;
    if (cell.attrs.bold) foreground |= 0x08;
    if (cell.attrs.reverse) {
        uint8_t intensity = foreground & 0x08;
        uint8_t swapped = background;
        background = foreground & 0x07;
        foreground = static_cast<uint8_t>(swapped | intensity);
    }
    uint8_t attribute = static_cast<uint8_t>(foreground | (background << 4));
    if (cell.attrs.blink) attribute |= 0x80;
    return attribute;
}

uint8_t pcCharacter(uint32_t codePoint) {
    if (codePoint == 0 || codePoint == 0xFFFFFFFF)
        return ' ';  // empty, or right half of a wide one
    return unicodeToCp437(codePoint).value_or('?');
}

// A PC key as libvterm's keyboard input: a key and modifiers, or a character.
struct VtermKey {
    uint8_t scan;
    VTermKey key;
    VTermModifier modifiers;
};

constexpr VtermKey kExtendedKeys[] = {
    {key::kUp, VTERM_KEY_UP, VTERM_MOD_NONE},
    {key::kDown, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {key::kLeft, VTERM_KEY_LEFT, VTERM_MOD_NONE},
    {key::kRight, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {key::kHome, VTERM_KEY_HOME, VTERM_MOD_NONE},
    {key::kEnd, VTERM_KEY_END, VTERM_MOD_NONE},
    {key::kPgUp, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
    {key::kPgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {key::kIns, VTERM_KEY_INS, VTERM_MOD_NONE},
    {key::kDel, VTERM_KEY_DEL, VTERM_MOD_NONE},
    {key::kShiftTab, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
    {key::kCtrlPgUp, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL},
    {key::kCtrlPgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
    {key::kCtrlLeft, VTERM_KEY_LEFT, VTERM_MOD_CTRL},
    {key::kCtrlRight, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
    {key::kCtrlHome, VTERM_KEY_HOME, VTERM_MOD_CTRL},
    {key::kCtrlEnd, VTERM_KEY_END, VTERM_MOD_CTRL},
};

void sendKey(VTerm* vt, PcKey k) {
    if (!k.extended()) {
        switch (k.code) {
            case key::kEnter:
                vterm_keyboard_key(vt, VTERM_KEY_ENTER, VTERM_MOD_NONE);
                return;
            case key::kEsc:
                vterm_keyboard_key(vt, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
                return;
            case key::kBackspace:
                vterm_keyboard_key(vt, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
                return;
            case key::kTab:
                vterm_keyboard_key(vt, VTERM_KEY_TAB, VTERM_MOD_NONE);
                return;
        }
        // Control codes go as they are; the rest as their Unicode characters.
        char32_t c = k.code < 0x20 || k.code == 0x7F ? k.code : cp437ToUnicode(k.code);
        vterm_keyboard_unichar(vt, c, VTERM_MOD_NONE);
        return;
    }
    for (const VtermKey& e : kExtendedKeys)
        if (e.scan == k.scan) {
            vterm_keyboard_key(vt, e.key, e.modifiers);
            return;
        }
    struct FunctionBlock {
        uint8_t first;
        VTermModifier modifiers;
    };
    constexpr FunctionBlock kBlocks[] = {{key::kF1, VTERM_MOD_NONE},
                                         {key::kShiftF1, VTERM_MOD_SHIFT},
                                         {key::kCtrlF1, VTERM_MOD_CTRL},
                                         {key::kAltF1, VTERM_MOD_ALT}};
    for (const FunctionBlock& b : kBlocks)
        if (k.scan >= b.first && k.scan < b.first + 10) {
            vterm_keyboard_key(vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(k.scan - b.first + 1)),
                               b.modifiers);
            return;
        }
    for (char letter = 'a'; letter <= 'z'; ++letter)
        if (key::altLetterScan(letter) == k.scan) {
            vterm_keyboard_unichar(vt, static_cast<uint32_t>(letter), VTERM_MOD_ALT);
            return;
        }
    constexpr std::string_view kAltDigits = "1234567890-=";
    if (k.scan >= key::kAlt1 && k.scan < key::kAlt1 + kAltDigits.size())
        vterm_keyboard_unichar(vt, static_cast<uint32_t>(kAltDigits[k.scan - key::kAlt1]),
                               VTERM_MOD_ALT);
}

// The emulated terminal of the child and what goes back and forth.
class ChildTerminal {
public:
    explicit ChildTerminal(Screen& screen) : screen_(screen) {
        vt_ = vterm_new(kScreenLines, kScreenColumns);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, &ChildTerminal::output, this);
        vtScreen_ = vterm_obtain_screen(vt_);
        callbacks_.bell = &ChildTerminal::bell;
        callbacks_.settermprop = &ChildTerminal::setTermProp;
        vterm_screen_set_callbacks(vtScreen_, &callbacks_, this);
        vterm_screen_enable_altscreen(vtScreen_, 1);
        vterm_screen_reset(vtScreen_, 1);
        preload(screen.model());
    }
    ~ChildTerminal() { vterm_free(vt_); }
    ChildTerminal(const ChildTerminal&) = delete;
    ChildTerminal& operator=(const ChildTerminal&) = delete;

    void input(const char* bytes, size_t length) {
        std::string safe = filter_.pass({bytes, length});
        vterm_input_write(vt_, safe.data(), safe.size());
    }
    void key(PcKey k) { sendKey(vt_, k); }
    std::string takeOutput() { return std::exchange(toChild_, {}); }

    // Copies the emulated screen into the model.
    void copyToModel() {
        ScreenModel& model = screen_.model();
        VTermScreenCell cell;
        for (int row = 0; row < kScreenLines; ++row)
            for (int col = 0; col < kScreenColumns; ++col) {
                vterm_screen_get_cell(vtScreen_, VTermPos{row, col}, &cell);
                model.cells[row * kScreenColumns + col] =
                    Cell{pcCharacter(cell.chars[0]), pcAttribute(vtScreen_, cell)};
            }
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
        // The emulator counts from 0.
        model.cursor = {std::clamp(cursor.row + 1, 1, kScreenLines),
                        std::clamp(cursor.col + 1, 1, kScreenColumns)};
        model.cursorVisible = cursorVisible_;
    }

private:
    // The model drawn into the emulator as a terminal would be drawn, then
    // the pen reset and the cursor put where the model has it.
    void preload(const ScreenModel& model) {
        TerminalWriter writer;
        ScreenModel copy = model;
        copy.cursorVisible = true;
        std::string bytes = writer.update(copy);
        bytes += "\x1b[0m";
        input(bytes.data(), bytes.size());
        cursorVisible_ = true;
    }

    static void output(const char* bytes, size_t length, void* self) {
        static_cast<ChildTerminal*>(self)->toChild_.append(bytes, length);
    }
    static int bell(void* self) {
        static_cast<ChildTerminal*>(self)->screen_.ringBell();
        return 1;
    }
    static int setTermProp(VTermProp prop, VTermValue* value, void* self) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<ChildTerminal*>(self)->cursorVisible_ = value->boolean;
        return 1;
    }

    Screen& screen_;
    VTerm* vt_ = nullptr;
    VTermScreen* vtScreen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    ChildOutputFilter filter_;
    std::string toChild_;
    bool cursorVisible_ = true;
};

// The child side: a terminal it understands, a UTF-8 locale, the program.
[[noreturn]] void execChild(const std::vector<std::string>& argv) {
    setenv("TERM", "xterm-256color", 1);
    auto utf8 = [](const char* value) {
        return value && (std::strstr(value, "UTF-8") || std::strstr(value, "utf8"));
    };
    if (!utf8(std::getenv("LANG"))) setenv("LANG", "C.UTF-8", 1);
    if (const char* all = std::getenv("LC_ALL"); all && *all && !utf8(all))
        setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Whether every process of the terminal's foreground group, and every
// process the child started (a program it runs in a terminal of its own
// takes the keys meanwhile), is asleep: waiting for input or a timer, not
// running or loading. A scripted key passed to a program still starting up
// would be echoed by the terminal before the program turns echo off, or go
// to a program about to end, however quiet it has been.
bool childrenAsleep(int master, pid_t child) {
    struct Process {
        pid_t parent;
        pid_t group;
        char state;
    };
    std::map<pid_t, Process> processes;
    std::error_code unknown;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", unknown)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (command) state ppid pgrp ...: the command may hold spaces.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        Process process{};
        if (fields >> process.state >> process.parent >> process.group)
            processes[static_cast<pid_t>(std::stol(name))] = process;
    }
    const pid_t group = tcgetpgrp(master);
    auto watched = [&](pid_t pid, const Process& process) {
        if (group > 0 && process.group == group) return true;
        for (pid_t up = pid; up > 1;) {
            if (up == child) return true;
            auto found = processes.find(up);
            if (found == processes.end()) return false;
            up = found->second.parent;
        }
        return false;
    };
    for (const auto& [pid, process] : processes)
        if ((process.state == 'R' || process.state == 'D') && watched(pid, process)) return false;
    return true;
}

uint8_t resultByte(int status) {
    if (WIFEXITED(status)) return static_cast<uint8_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return static_cast<uint8_t>(128 + WTERMSIG(status));
    return 255;
}

// The child program, reaped whichever way the run ends: one still running
// when its owner goes is hung up.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (!reaped_) hangUp();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it has ended (and is reaped now).
    bool ended() {
        if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
        return reaped_;
    }
    // Hangs it up as a closed terminal would; one that does not end within a
    // second is killed.
    void hangUp() {
        if (reaped_) return;
        kill(pid_, SIGHUP);
        for (int waited = 0; waited < 100; ++waited) {
            if (ended()) return;
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    int status() const { return status_; }

  private:
    pid_t pid_;
    int status_ = 0;
    bool reaped_ = false;
};

}  // namespace

uint8_t runInPseudoTerminal(Screen& screen, const std::vector<std::string>& argv) {
    if (argv.empty()) return 255;
    ChildTerminal terminal(screen);
    Backend& backend = screen.backend();

    winsize size{};
    size.ws_row = kScreenLines;
    size.ws_col = kScreenColumns;
    int masterFd = -1, slaveFd = -1;
    if (openpty(&masterFd, &slaveFd, nullptr, nullptr, &size) != 0) return 255;
    Descriptor master(masterFd), slave(slaveFd);
    fcntl(master.get(), F_SETFD, FD_CLOEXEC);
    fcntl(slave.get(), F_SETFD, FD_CLOEXEC);
    const pid_t pid = fork();
    if (pid < 0) return 255;
    if (pid == 0) {
        if (login_tty(slave.get()) != 0) _exit(127);
        execChild(argv);
    }
    Child child(pid);

    // The slave side stays open here too, so that the keys the child has not
    // read can be seen; the end of the child is watched through a pidfd.
    fcntl(master.get(), F_SETFL, fcntl(master.get(), F_GETFL) | O_NONBLOCK);
    const Descriptor exitWatch(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    const int keyboard = backend.inputDescriptor();
    bool scriptHasKeys = keyboard < 0;
    std::optional<PcKey> lastPassed;
    // A scripted ESC passed whose effect has not been seen yet; when the child
    // took it from its input.
    bool escapePending = false;
    bool escapeTaken = false;
    std::chrono::steady_clock::time_point escapeTakenAt{};
    bool outputChanged = false;  // by the last readOutput
    char buffer[8192];

    auto readOutput = [&] {  // gives false once no side is left to write
        bool changed = false, open = true;
        for (;;) {
            ssize_t n = read(master.get(), buffer, sizeof buffer);
            if (n > 0) {
                terminal.input(buffer, static_cast<size_t>(n));
                changed = true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            open = n < 0 && errno == EAGAIN;  // EIO (or 0): every writer is gone
            break;
        }
        if (changed) {
            terminal.copyToModel();
            screen.present();
        }
        outputChanged = changed;
        return open;
    };
    auto unreadInput = [&] {
        int queued = 0;
        return ioctl(slave.get(), FIONREAD, &queued) == 0 ? queued : 0;
    };

    for (;;) {
        pollfd fds[3] = {
            {master.get(), POLLIN, 0}, {exitWatch.get(), POLLIN, 0}, {keyboard, POLLIN, 0}};
        int ready = poll(fds, keyboard >= 0 ? 3 : 2, kQuietMs);
        if (ready < 0 && errno != EINTR) {
            // Nothing can be waited for any more: the child goes, and says so
            // by its status.
            child.hangUp();
            break;
        }
        if (escapePending && !escapeTaken && unreadInput() == 0) {
            escapeTaken = true;
            escapeTakenAt = std::chrono::steady_clock::now();
        }
        if (ready > 0 && fds[0].revents && readOutput() && outputChanged && escapeTaken)
            escapePending = false;
        if (escapePending && escapeTaken &&
            std::chrono::steady_clock::now() - escapeTakenAt > kEscapeEffectWait)
            escapePending = false;

        if (keyboard >= 0) {
            // SessionEnded (the terminal gone, or told to stop) leaves from
            // here: the child is hung up as it goes out of scope.
            while (auto k = backend.pollKey(0)) terminal.key(*k);
        } else if (ready == 0 && scriptHasKeys && !escapePending && unreadInput() == 0 &&
                   childrenAsleep(master.get(), pid)) {
            // A scripted key goes over once the child is quiet and has read
            // the one before (and has shown what an ESC did).
            lastPassed = backend.pollKey(0);  // a look that does not wait
            if (lastPassed) {
                terminal.key(*lastPassed);
                escapePending = *lastPassed == key::plain(key::kEsc);
                escapeTaken = false;
            } else {
                scriptHasKeys = false;
            }
        }
        // Keys for a child that has gone no longer matter.
        writeAll(master.get(), terminal.takeOutput());

        // A program left running in the background may hold the terminal
        // open; the run ends with the child all the same.
        if ((!exitWatch.valid() || fds[1].revents) && child.ended()) break;
    }
    if (lastPassed && unreadInput() > 0) backend.unread(*lastPassed);
    slave.reset();
    // What the child wrote last is still on its way to the master side.
    for (;;) {
        pollfd out{master.get(), POLLIN, 0};
        if (poll(&out, 1, kQuietMs) <= 0 || !readOutput()) break;
    }
    screen.model().cursorVisible = true;
    screen.present();
    return resultByte(child.status());
}

void feedChildOutput(Screen& screen, std::string_view output) {
    ChildTerminal terminal(screen);
    terminal.input(output.data(), output.size());
    terminal.copyToModel();
}

}  // namespace meridock
