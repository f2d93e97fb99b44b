// The real meridock in tmux: three clients added through the form, the
// browse list, two of them tagged, and ESC to the tag list in key order.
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

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// One 80 x 25 session on a private tmux server, killed at the end.
class Session {
  public:
    Session() : socket_("meridock-clients-e2e-" + std::to_string(getpid())) {}
    ~Session() { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) const {
        std::string out;
        std::string command = "tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer;
            for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
                out.append(buffer.data(), n);
            pclose(pipe);
        }
        return out;
    }
    void start(const std::filesystem::path& folder, const std::string& command) const {
        tmux("new-session -d -s e2e -x 80 -y 25 -c " + shellQuoted(folder.string()) +
             " -e LANG=C.UTF-8 " + shellQuoted(command));
    }
    std::string screen() const { return tmux("capture-pane -p -t e2e"); }
    std::string line(int n) const {
        std::string all = screen();
        size_t at = 0;
        for (int i = 1; i < n && at != std::string::npos; ++i) at = all.find('\n', at) + 1;
        return at == std::string::npos ? "" : all.substr(at, all.find('\n', at) - at);
    }
    bool waitFor(const std::string& text) const {
        for (auto waited = 0ms; waited < 10s; waited += 50ms) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // A named key (Escape goes alone with a pause, so that it is not ALT).
    void key(const std::string& name) const {
        tmux("send-keys -t e2e " + name);
        std::this_thread::sleep_for(150ms);
    }
    void text(const std::string& typed) const {
        tmux("send-keys -t e2e -l " + shellQuoted(typed));
        std::this_thread::sleep_for(100ms);
    }

  private:
    std::string socket_;
};

TEST(ClientsEndToEnd, AddThreeBrowseTagTwoAndSeeTheTagList) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed";
    testing::OfficeFolder office;
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
    ASSERT_TRUE(std::filesystem::exists(meridock));
    Session s;
    s.start(office.path(), shellQuoted(meridock) + "; echo \"exit code $?\"; sleep 60");

    // First run: past the notice, the advisory and the configuration screen.
    ASSERT_TRUE(s.waitFor("Please Read This!")) << s.screen();
    s.key("Escape");
    ASSERT_TRUE(s.waitFor("A  D  V  I  S  O  R  Y")) << s.screen();
    s.key("Enter");
    ASSERT_TRUE(s.waitFor("Make your changes and hit ESC when finished.")) << s.screen();
    s.key("Escape");
    ASSERT_TRUE(s.waitFor("M  E  R  I  D  O  C  K")) << s.screen();

    // Three individuals, the name in the second field of the form.
    s.text("i");
    const char* names[] = {"Zed Zorn", "Ann Lee", "Bo Berg"};
    for (const char* name : names) {
        ASSERT_TRUE(s.waitFor("I N D I V I D U A L")) << s.screen();
        s.key("Tab");
        s.text(name);
        s.key("Escape");
        ASSERT_TRUE(s.waitFor("Hit ENTER to add another or hit ESC to stop.")) << s.screen();
        s.key(name == names[2] ? "Escape" : "Enter");
    }
    ASSERT_TRUE(s.waitFor("M  E  R  I  D  O  C  K")) << s.screen();

    // The browse list in key order: BERG BO, LEE ANN, ZORN ZED.
    s.text("r");
    ASSERT_TRUE(s.waitFor("CITY / CONTACT")) << s.screen();
    EXPECT_NE(s.line(2).find("Bo Berg"), std::string::npos) << s.screen();
    EXPECT_NE(s.line(3).find("Ann Lee"), std::string::npos) << s.screen();
    EXPECT_NE(s.line(4).find("Zed Zorn"), std::string::npos) << s.screen();

    // Zed Zorn first (the bar wraps to the top after it), then Bo Berg.
    s.key("Down");
    s.key("Down");
    s.key("Space");
    s.key("Space");
    ASSERT_TRUE(s.waitFor("Tag= 2")) << s.screen();
    EXPECT_NE(s.line(2).find("\u221a"), std::string::npos) << s.screen();  // the check mark
    EXPECT_NE(s.line(4).find("\u221a"), std::string::npos) << s.screen();
    EXPECT_EQ(s.line(3).find("\u221a"), std::string::npos) << s.screen();

    // ESC: the tag list, sorted by key whatever the tagging order.
    s.key("Escape");
    ASSERT_TRUE(s.waitFor("T A G G E D")) << s.screen();
    EXPECT_NE(s.line(3).find("Bo Berg"), std::string::npos) << s.screen();
    EXPECT_NE(s.line(4).find("Zed Zorn"), std::string::npos) << s.screen();
    EXPECT_EQ(s.line(5).find("Ann Lee"), std::string::npos) << s.screen();

    // "C" clears the tags for the main menu; "X" ends.
    s.text("c");
    ASSERT_TRUE(s.waitFor("M  E  R  I  D  O  C  K")) << s.screen();
    s.text("x");
    ASSERT_TRUE(s.waitFor("exit code 0")) << s.screen();
    EXPECT_TRUE(office.exists("MERIDOCK.DAT"));
}

}  // namespace
}  // namespace meridock
