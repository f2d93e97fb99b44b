// "W" in the real meridock, in tmux: tintlist lists the office folder in
// meridock's pseudo-terminal and the letter prompts come up under the listing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
    Tmux() : socket_("meridock-lister-e2e-" + std::to_string(getpid())) {}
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
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        std::istringstream in(screen());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        lines.resize(25);
        return lines;
    }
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

TEST(ListerInMeridock, WShowsTheListingUnderTheLetterPrompts) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed";
    testing::OfficeFolder office;
    office.write("RNOTE001.LTR", "Dear client,\r\n");
    office.write("RNOTE001.BAK", "Dear client\r\n");
    std::filesystem::copy_file(MERIDOCK_SOURCE_DIR "/data/tintlist.cfg",
                               office.path() / "tintlist.cfg");
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
    ASSERT_TRUE(std::filesystem::exists(meridock));

    Tmux tmux;
    tmux.start(office.path(), quoted(meridock) + "; echo \"exit code $?\"; sleep 60");
    // A first run: past the notice, the advisory and the configuration screen to the menu.
    ASSERT_TRUE(tmux.waitFor("Please Read This!")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("A  D  V  I  S  O  R  Y")) << tmux.screen();
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitFor("Make your changes and hit ESC when finished.")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("M  E  R  I  D  O  C  K")) << tmux.screen();

    tmux.send("w");
    ASSERT_TRUE(tmux.waitFor("FileName=")) << tmux.screen();
    const std::vector<std::string> lines = tmux.lines();
    EXPECT_NE(lines[1].find("Tintlist Viewer version 1.5"), std::string::npos) << tmux.screen();
    EXPECT_EQ(lines[2].rfind("  Path =  *.*", 0), 0u) << tmux.screen();
    const std::string listing = lines[4] + lines[5] + lines[6];
    for (const char* name :
         {"MERIDOCK.CFG", "MERIDOCK.DAT", "RNOTE001.BAK", "RNOTE001.LTR", "tintlist.cfg"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << tmux.screen();
    // The bottom rule and the summary under the rows, the prompts over lines 24 and 25.
    int rule = 0;
    for (int n = 5; n < 23; ++n)
        if (lines[static_cast<size_t>(n)].rfind("═══", 0) == 0) rule = n;
    ASSERT_GT(rule, 4) << tmux.screen();
    EXPECT_EQ(lines[static_cast<size_t>(rule + 1)].rfind("Available disk space: ", 0), 0u)
        << tmux.screen();
    EXPECT_EQ(lines[23].rfind("        Key letter filename.", 0), 0u) << tmux.screen();
    EXPECT_NE(lines[24].find("FileName="), std::string::npos) << tmux.screen();

    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("M  E  R  I  D  O  C  K")) << tmux.screen();
    tmux.send("x");
    ASSERT_TRUE(tmux.waitFor("exit code 0")) << tmux.screen();
}

}  // namespace
}  // namespace meridock
