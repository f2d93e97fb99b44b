// The real meridock in GNU screen inside a real xterm, on a private X server
// (Xvfb), typed into with xdotool as a person would: ALT+letter must reach
// the program as ESC and the letter, which only the xterm around screen can
// be asked for.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "office/configuration.h"
#include "office/main_state.h"
#include "services/testing.h"
#include "tests/tmux_session.h"

extern char** environ;

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using namespace std::chrono_literals;

bool installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A program started with the environment given on top of ours; ended (and
// waited for) when the object goes.
class Process {
  public:
    // Descriptors without close-on-exec are passed on; the output goes to the log.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& log = "/dev/null") {
        std::vector<std::string> variables = environment;
        for (char** v = environ; *v; ++v) {
            std::string variable(*v);
            std::string name = variable.substr(0, variable.find('='));
            bool replaced = false;
            for (const std::string& given : environment)
                replaced = replaced || given.substr(0, given.find('=')) == name;
            // Nothing says "tmux" to the programs in the xterm.
            if (!replaced && name != "TMUX" && name != "STY") variables.push_back(variable);
        }
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : variables) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (auto waited = 0ms; waited < 3s; waited += 20ms) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(20ms);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = 0;
};

// What a command prints, its last line break dropped.
std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Xvfb, an 80 x 25 xterm on it, GNU screen in the xterm running the command.
class XtermWithScreen {
  public:
    XtermWithScreen(const std::filesystem::path& folder, const std::string& command)
        : state_(folder / ".x") {
        std::filesystem::create_directories(state_);
        std::filesystem::create_directory(state_ / "screens");
        chmod((state_ / "screens").c_str(), 0700);  // screen insists on it
        // Xvfb picks a free display and writes its number to a descriptor.
        const std::filesystem::path displayFile = state_ / "display";
        int fd = open(displayFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int displayFd = fcntl(fd, F_DUPFD, 10);  // not close-on-exec
        close(fd);
        xvfb_ = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(displayFd), "-nolisten",
                                     "tcp", "-screen", "0", "1024x768x24"},
            std::vector<std::string>{}, (state_ / "xvfb.log").string());
        close(displayFd);
        // Generous: on a loaded machine the X server and xterm take a while.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (display_.empty() && std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(displayFile);
            std::getline(in, display_);
            if (display_.empty()) std::this_thread::sleep_for(50ms);
        }
        if (display_.empty()) {
            problem_ = "Xvfb gave no display: " + log("xvfb.log");
            return;
        }
        session_ = "meridock-xterm-" + std::to_string(getpid());
        xterm_ = std::make_unique<Process>(
            std::vector<std::string>{"xterm", "-geometry", "80x25", "-e", "screen", "-c",
                                     "/dev/null", "-S", session_, "sh", "-c", command},
            environment(), (state_ / "xterm.log").string());
        while (window_.empty() && std::chrono::steady_clock::now() < deadline) {
            window_ = output(x() + "xdotool search --onlyvisible --pid " +
                             std::to_string(xterm_->pid()) + " | head -1");
            if (window_.empty()) std::this_thread::sleep_for(100ms);
        }
        if (window_.empty())
            problem_ = "no xterm window on display :" + display_ + ": " + log("xterm.log");
    }
    ~XtermWithScreen() {
        if (!session_.empty()) screen("-X quit");
    }

    // Why the xterm is not there; empty when it is.
    const std::string& problem() const { return problem_; }

    // The screen window's text, as screen's hardcopy gives it.
    std::string text() const {
        const std::filesystem::path copy = state_ / "hardcopy";
        std::filesystem::remove(copy);
        screen("-X hardcopy " + testing::shellWord(copy.string()));
        std::ifstream in(copy);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Waits until the text shows; false after thirty seconds.
    bool waitFor(const std::string& wanted) const {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (text().find(wanted) != std::string::npos) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Keys as X key names ("w", "Return", "alt+o"), pressed as on a keyboard.
    void key(const std::string& name) const { xdotool("key " + name); }
    void type(const std::string& text) const {
        xdotool("type --delay 30 " + testing::shellWord(text));
    }

  private:
    std::vector<std::string> environment() const {
        return {"DISPLAY=:" + display_, "SCREENDIR=" + (state_ / "screens").string(),
                "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "HOME=" + state_.string()};
    }
    std::string x() const {
        std::string words;
        for (const std::string& variable : environment()) words += variable + " ";
        return "env -u TMUX -u STY " + words;
    }
    // There is no window manager: the keyboard goes where the input focus
    // was put, so it is put on the xterm before every key.
    void xdotool(const std::string& command) const {
        std::system((x() + "xdotool windowfocus " + window_ + " " + command + " >/dev/null 2>&1")
                        .c_str());
        std::this_thread::sleep_for(150ms);
    }
    void screen(const std::string& arguments) const {
        std::system((x() + "screen -S " + session_ + " " + arguments + " >/dev/null 2>&1").c_str());
    }

    std::string log(const std::string& name) const {
        std::ifstream in(state_ / name);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::filesystem::path state_;
    std::string display_, session_, window_, problem_;
    std::unique_ptr<Process> xvfb_, xterm_;
};

TEST(XtermEndToEnd, AltLettersReachTheEditorThroughGnuScreenInXterm) {
    for (const char* program : {"Xvfb", "xterm", "xdotool", "screen"})
        if (!installed(program)) GTEST_SKIP() << program << " is not installed";
    testing::OfficeFolder office;
    {
        testing::ScriptedServices s;
        MainState state{s.services};
        writeConfigFile(state.services.screen, state.config, kDefaults);
    }
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
    XtermWithScreen xterm(office.path(), "cd " + testing::shellWord(office.path().string()) +
                                             " && " +
                                             testing::showingExitCode(testing::shellWord(meridock)));
    ASSERT_EQ(xterm.problem(), "");
    ASSERT_TRUE(xterm.waitFor("M  E  R  I  D  O  C  K")) << xterm.text();

    xterm.key("w");
    ASSERT_TRUE(xterm.waitFor("FileName=")) << xterm.text();
    xterm.type("NEW.LTR");
    xterm.key("Return");
    ASSERT_TRUE(xterm.waitFor("F1=HELP")) << xterm.text();
    xterm.type("Dear friend,");
    ASSERT_TRUE(xterm.waitFor("Dear friend,")) << xterm.text();
    // ALT+O: the address heading over the letter, not a character typed.
    xterm.key("alt+o");
    ASSERT_TRUE(xterm.waitFor("{   Name      }")) << xterm.text();
    EXPECT_EQ(xterm.text().find("ï"), std::string::npos) << xterm.text();

    xterm.key("Escape");
    ASSERT_TRUE(xterm.waitFor("S = Save the work")) << xterm.text();
    xterm.key("s");
    ASSERT_TRUE(xterm.waitFor("File will be called:")) << xterm.text();
    xterm.key("Return");
    ASSERT_TRUE(xterm.waitFor("M  E  R  I  D  O  C  K")) << xterm.text();
    xterm.key("x");
    ASSERT_TRUE(xterm.waitFor("exit code 0")) << xterm.text();
    const std::string letter = office.read("NEW.LTR");
    EXPECT_NE(letter.find("{   Name      }"), std::string::npos) << letter;
    EXPECT_NE(letter.find("Dear friend,"), std::string::npos) << letter;
    EXPECT_EQ(letter.find("\xC3\xAF"), std::string::npos) << letter;
}

}  // namespace
}  // namespace meridock
