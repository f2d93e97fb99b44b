// "W" in the real meridock, in tmux: tintlist lists the office folder in
// meridock's pseudo-terminal and the letter prompts come up under the listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/testing.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

TEST(ListerInMeridock, WShowsTheListingUnderTheLetterPrompts) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    testing::OfficeFolder office;
    // Two names that differ only in the extension; both have to be listed.
    office.write("RNOTE001.LTR", "Dear client,\r\n");
    office.write("RNOTE001.BAK", "Dear client\r\n");
    std::filesystem::copy_file(MERIDOCK_SOURCE_DIR "/data/tintlist.cfg",
                               office.path() / "tintlist.cfg");
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
    // A program that was not built fails here at once, not later as a wait that runs out.
    ASSERT_TRUE(std::filesystem::exists(meridock));

    testing::TmuxSession tmux("lister-e2e");
    tmux.start(office.path(), testing::showingExitCode(testing::shellWord(meridock)));
    // The test writes neither MERIDOCK.CFG nor MERIDOCK.DAT, though both are expected in the
    // listing: the program makes them on its way to the menu.
    ASSERT_TRUE(testing::toTheMainMenu(tmux));

    tmux.send("w");
    ASSERT_TRUE(tmux.waitFor("FileName=")) << tmux.screen();
    const std::vector<std::string> lines = tmux.lines();
    EXPECT_NE(lines[1].find("Tintlist Viewer version 1.5"), std::string::npos) << tmux.screen();
    // rfind with position 0 matches only at the start of the line.
    EXPECT_EQ(lines[2].rfind("  Path =  *.*", 0), 0u) << tmux.screen();
    // The rows are joined because a name may stand in any of the three.
    const std::string listing = lines[4] + lines[5] + lines[6];
    for (const char* name :
         {"MERIDOCK.CFG", "MERIDOCK.DAT", "RNOTE001.BAK", "RNOTE001.LTR", "tintlist.cfg"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << tmux.screen();
    // The bottom rule and the summary under the rows, the prompts over lines 24 and 25.
    int rule = 0;
    // The search starts below the first rows and keeps the last match. With none, rule stays 0 and
    // the ASSERT stops the test; at most it is 22, so rule + 1 reaches no further than lines[23].
    // A rule at 7 puts the summary at lines[8].
    for (int n = 5; n < 23; ++n)
        if (lines[static_cast<size_t>(n)].rfind("═══", 0) == 0) rule = n;
    ASSERT_GT(rule, 4) << tmux.screen();
    EXPECT_EQ(lines[static_cast<size_t>(rule + 1)].rfind("Available disk space: ", 0), 0u)
        << tmux.screen();
    // Matched from the first column, blanks included, so remains of a listing row to the left of
    // the prompt would fail.
    EXPECT_EQ(lines[23].rfind("        Key letter filename.", 0), 0u) << tmux.screen();
    EXPECT_NE(lines[24].find("FileName="), std::string::npos) << tmux.screen();

    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("M  E  R  I  D  O  C  K")) << tmux.screen();
    tmux.send("x");
    ASSERT_TRUE(tmux.waitFor("exit code 0")) << tmux.screen();
}

}  // namespace
}  // namespace meridock
