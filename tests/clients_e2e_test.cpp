// The real meridock in tmux: three clients added through the form, the
// browse list, two of them tagged, and ESC to the tag list in key order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/testing.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

TEST(ClientsEndToEnd, AddThreeBrowseTagTwoAndSeeTheTagList) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    testing::OfficeFolder office;
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
    ASSERT_TRUE(std::filesystem::exists(meridock));
    testing::TmuxSession tmux("clients-e2e");
    tmux.start(office.path(), testing::showingExitCode(testing::shellWord(meridock)));
    ASSERT_TRUE(testing::toTheMainMenu(tmux));

    // Three individuals, the name in the second field of the form.
    tmux.type("i");
    const char* names[] = {"Zed Zorn", "Ann Lee", "Bo Berg"};
    for (const char* name : names) {
        ASSERT_TRUE(tmux.waitFor("I N D I V I D U A L")) << tmux.screen();
        ASSERT_TRUE(tmux.waitUntilGone("Hit ENTER to add another")) << tmux.screen();
        tmux.send("Tab");
        tmux.type(name);
        ASSERT_TRUE(tmux.waitFor(name)) << tmux.screen();
        tmux.send("Escape");
        ASSERT_TRUE(tmux.waitFor("Hit ENTER to add another or hit ESC to stop.")) << tmux.screen();
        tmux.send(name == names[2] ? "Escape" : "Enter");
    }
    ASSERT_TRUE(tmux.waitFor("M  E  R  I  D  O  C  K")) << tmux.screen();

    // The browse list in key order: BERG BO, LEE ANN, ZORN ZED.
    tmux.type("r");
    ASSERT_TRUE(tmux.waitFor("CITY / CONTACT")) << tmux.screen();
    std::vector<std::string> lines = tmux.lines();  // lines[1] is screen line 2
    EXPECT_NE(lines[1].find("Bo Berg"), std::string::npos) << tmux.screen();
    EXPECT_NE(lines[2].find("Ann Lee"), std::string::npos) << tmux.screen();
    EXPECT_NE(lines[3].find("Zed Zorn"), std::string::npos) << tmux.screen();

    // Zed Zorn first (the bar wraps to the top after it), then Bo Berg.
    tmux.send("Down");
    tmux.send("Down");
    tmux.send("Space");
    tmux.send("Space");
    ASSERT_TRUE(tmux.waitFor("Tag= 2")) << tmux.screen();
    lines = tmux.lines();
    EXPECT_NE(lines[1].find("\u221a"), std::string::npos) << tmux.screen();  // the check mark
    EXPECT_NE(lines[3].find("\u221a"), std::string::npos) << tmux.screen();
    EXPECT_EQ(lines[2].find("\u221a"), std::string::npos) << tmux.screen();

    // ESC: the tag list, sorted by key whatever the tagging order.
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("T A G G E D")) << tmux.screen();
    lines = tmux.lines();
    EXPECT_NE(lines[2].find("Bo Berg"), std::string::npos) << tmux.screen();
    EXPECT_NE(lines[3].find("Zed Zorn"), std::string::npos) << tmux.screen();
    EXPECT_EQ(lines[4].find("Ann Lee"), std::string::npos) << tmux.screen();

    // "C" clears the tags for the main menu; "X" ends.
    tmux.type("c");
    ASSERT_TRUE(tmux.waitFor("M  E  R  I  D  O  C  K")) << tmux.screen();
    tmux.type("x");
    ASSERT_TRUE(tmux.waitFor("exit code 0")) << tmux.screen();
    EXPECT_TRUE(office.exists("MERIDOCK.DAT"));
}

}  // namespace
}  // namespace meridock
