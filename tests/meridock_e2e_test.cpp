// The real meridock in tmux, the way an agent meets it: a first run in an
// empty office folder, through the notice, the advisory and the configuration
// screen to the main menu, and out with "X".
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "services/testing.h"

namespace meridock {
namespace {

using namespace std::chrono_literals;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A private tmux server with one 80 x 25 session, killed at the end.
class Tmux {
  public:
    Tmux() : socket_("meridock-e2e-" + std::to_string(getpid())) {}
    ~Tmux() { run("kill-server"); }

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

    void start(const std::filesystem::path& folder, const std::string& command) const {
        run("new-session -d -s e2e -x 80 -y 25 -c " + quoted(folder.string()) +
            " -e LANG=C.UTF-8 " + quoted(command));
    }

    std::string screen() const { return run("capture-pane -p -t e2e"); }

    // Waits until the text is on the screen; false after a few seconds.
    bool waitFor(const std::string& text) const {
        for (auto waited = 0ms; waited < 10s; waited += 50ms) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // ESC goes alone, with a pause after it, so that it is not read as ALT.
    void send(const std::string& key) const {
        run("send-keys -t e2e " + key);
        std::this_thread::sleep_for(150ms);
    }

  private:
    std::string socket_;
};

TEST(MeridockEndToEnd, FirstRunToTheMenuAndOut) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed";
    testing::OfficeFolder office;
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
    ASSERT_TRUE(std::filesystem::exists(meridock));

    Tmux tmux;
    // The shell line after meridock shows its exit code below its last screen.
    tmux.start(office.path(), quoted(meridock) + "; echo \"exit code $?\"; sleep 60");

    ASSERT_TRUE(tmux.waitFor("Please Read This!")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("A  D  V  I  S  O  R  Y")) << tmux.screen();
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitFor("Make your changes and hit ESC when finished.")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("M  E  R  I  D  O  C  K")) << tmux.screen();
    EXPECT_TRUE(office.exists("MERIDOCK.CFG"));
    tmux.send("x");
    ASSERT_TRUE(tmux.waitFor("exit code 0")) << tmux.screen();

    // The closing notice is left on the normal screen, the shell after it.
    const std::string screen = tmux.screen();
    const std::string indent(24, ' ');
    const std::string edge = [] {
        std::string e;
        for (int i = 0; i < 28; ++i) e += "═";
        return e;
    }();
    const std::string expected =
        "\n" + indent + "   \"MERIDOCK\" PROVIDED BY:\n" + indent + "╔" + edge + "╗\n";
    EXPECT_NE(screen.find(expected), std::string::npos) << screen;
    EXPECT_NE(screen.find(indent + "╚" + edge + "╝\n"), std::string::npos) << screen;
    EXPECT_LT(screen.find("╚"), screen.find("exit code 0")) << screen;
    EXPECT_EQ(screen.find("M  E  R  I  D  O  C  K"), std::string::npos) << screen;
}

}  // namespace
}  // namespace meridock
