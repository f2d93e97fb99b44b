#pragma once
// A private tmux server with one 80 x 25 session, for the tests that drive
// the real programs as a person would; killed when the object goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace meridock::testing {

// A word for /bin/sh that stands for exactly this text.
inline std::string shellWord(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The shell command, then "exit code N" under its last screen, the pane kept
// open for a minute to be read.
inline std::string showingExitCode(const std::string& command) {
    return command + "; echo \"exit code $?\"; sleep 60";
}

inline bool tmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class TmuxSession {
  public:
    // Each session its own server: one just killed may still be going away.
    explicit TmuxSession(const std::string& name)
        : socket_("meridock-" + name + "-" + std::to_string(getpid()) + "-" +
                  std::to_string(nextNumber())) {}
    ~TmuxSession() { run("kill-server"); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    std::string run(const std::string& arguments) const {
        const std::string command = "tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer;
            size_t n;
            while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
                out.append(buffer.data(), n);
            pclose(pipe);
        }
        return out;
    }

    // Runs the shell command in the folder; `environment` holds NAME=value
    // words for the session (not TERM, which tmux sets itself).
    void start(const std::filesystem::path& folder, const std::string& command,
               const std::vector<std::string>& environment = {"LANG=C.UTF-8"}) const {
        std::string settings;
        for (const std::string& variable : environment) settings += " -e " + shellWord(variable);
        run("new-session -d -s main -x 80 -y 25 -c " + shellWord(folder.string()) + settings + " " +
            shellWord(command));
    }

    std::string screen() const { return run("capture-pane -p -t main"); }
    // The screen as its 25 lines.
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        std::istringstream in(screen());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        lines.resize(25);
        return lines;
    }
    // With the colours and attributes as escape sequences.
    std::string screenWithColours() const { return run("capture-pane -p -e -t main"); }

    // Waits until the text is on the screen; false after ten seconds.
    bool waitFor(const std::string& text) const {
        using namespace std::chrono_literals;
        for (auto waited = 0ms; waited < 10s; waited += 50ms) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Waits until the text has left the screen (the key before took effect);
    // false after ten seconds.
    bool waitUntilGone(const std::string& text) const {
        using namespace std::chrono_literals;
        for (auto waited = 0ms; waited < 10s; waited += 50ms) {
            if (screen().find(text) == std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // One key (tmux's name for it) with a pause after it, so that an ESC is
    // not read together with the next key as ALT.
    void send(const std::string& key,
              std::chrono::milliseconds pause = std::chrono::milliseconds(150)) const {
        run("send-keys -t main " + key);
        std::this_thread::sleep_for(pause);
    }
    // Text typed as it stands, not read as key names.
    void type(const std::string& text,
              std::chrono::milliseconds pause = std::chrono::milliseconds(100)) const {
        run("send-keys -t main -l " + shellWord(text));
        std::this_thread::sleep_for(pause);
    }

  private:
    static int nextNumber() {
        static int sessions = 0;
        return ++sessions;
    }
    std::string socket_;
};

// A first run of meridock up to the main menu: past the notice, the advisory
// and the configuration screen.
inline ::testing::AssertionResult toTheMainMenu(
    const TmuxSession& tmux, std::chrono::milliseconds pause = std::chrono::milliseconds(150)) {
    const std::pair<const char*, const char*> steps[] = {
        {"Please Read This!", "Escape"},
        {"A  D  V  I  S  O  R  Y", "Enter"},
        {"Make your changes and hit ESC when finished.", "Escape"},
    };
    for (const auto& [screen, key] : steps) {
        if (!tmux.waitFor(screen)) return ::testing::AssertionFailure() << tmux.screen();
        tmux.send(key, pause);
    }
    if (!tmux.waitFor("M  E  R  I  D  O  C  K")) return ::testing::AssertionFailure() << tmux.screen();
    return ::testing::AssertionSuccess();
}

}  // namespace meridock::testing
