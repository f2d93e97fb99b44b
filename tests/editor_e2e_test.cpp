// The real meridock in tmux: "W", a new letter name, two lines typed in the
// editor, ESC, "S", ENTER; the letter file holds the two lines. Each key goes
// to the screen that is waited for, as a person types.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/testing.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

TEST(EditorEndToEnd, ANewLetterTypedAndSaved) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    testing::OfficeFolder office;
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
    ASSERT_TRUE(std::filesystem::exists(meridock));
    // C:\QE.CFG in the office folder rather than in the home directory.
    office.write("SCRNCTRL", "C=" + office.path().string() + "\n");

    testing::TmuxSession tmux("editor-e2e");
    tmux.start(office.path(), testing::showingExitCode(testing::shellWord(meridock)));
    ASSERT_TRUE(testing::toTheMainMenu(tmux));
    tmux.send("w");
    ASSERT_TRUE(tmux.waitFor("FileName=")) << tmux.screen();
    tmux.type("NEW.LTR");
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitFor("F1=HELP")) << tmux.screen();
    tmux.type("Dear friend,");
    tmux.send("Enter");
    tmux.type("thank you for your letter.");
    ASSERT_TRUE(tmux.waitFor("thank you for your letter.")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("S = Save the work")) << tmux.screen();
    tmux.send("s");
    ASSERT_TRUE(tmux.waitFor("File will be called:")) << tmux.screen();
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitFor("M  E  R  I  D  O  C  K")) << tmux.screen();
    tmux.send("x");
    ASSERT_TRUE(tmux.waitFor("exit code 0")) << tmux.screen();

    EXPECT_EQ(office.read("NEW.LTR"), "Dear friend,\r\nthank you for your letter.\r\n");
    EXPECT_FALSE(office.exists("NEW.BAK"));
    EXPECT_FALSE(office.exists("WHATLTR.FLE"));
    EXPECT_EQ(office.read("QE.CFG"), "COLOR IS: 11\r\n");
}

}  // namespace
}  // namespace meridock
