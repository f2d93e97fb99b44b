// The real meridock in tmux, the way an agent meets it: a first run in an
// empty office folder, through the notice, the advisory and the configuration
// screen to the main menu, and out with "X".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/testing.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

TEST(MeridockEndToEnd, FirstRunToTheMenuAndOut) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    testing::OfficeFolder office;
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
    ASSERT_TRUE(std::filesystem::exists(meridock));

    testing::TmuxSession tmux("e2e");
    tmux.start(office.path(), testing::showingExitCode(testing::shellWord(meridock)));
    ASSERT_TRUE(testing::toTheMainMenu(tmux));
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
