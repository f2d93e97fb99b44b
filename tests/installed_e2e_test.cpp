// The system as `cmake --install` lays it out under a prefix, started in an
// empty folder: the supplied files (read-me, catalog, the lister's colours)
// come from <prefix>/share/meridock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/testing.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;
using testing::OfficeFolder;
using testing::shellWord;
using testing::showingExitCode;
using testing::TmuxSession;

// Waited for after the first run, the catalog and the lister, so that the next key goes out only
// once the menu is back.
constexpr const char* kMenuTitle = "M  E  R  I  D  O  C  K";

// One session is walked from install to exit. Steps the later keys depend on are ASSERTs, since a
// key sent to the wrong screen would make the rest meaningless; checks of content are EXPECTs and
// let the walk go on.
TEST(InstalledSystem, RunsInAnEmptyFolderOnTheInstalledSuppliedFiles) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    OfficeFolder prefix;
    // install.log is a relative name, yet it is read back through prefix, so the command has to
    // run while the prefix folder is the current one, before the office folder is made.
    const std::string install = shellWord(MERIDOCK_CMAKE_COMMAND) + " --install " +
                                shellWord(MERIDOCK_BINARY_DIR) + " --prefix " +
                                shellWord(prefix.path().string()) + " >install.log 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << prefix.read("install.log");
    // EXPECT rather than ASSERT, so that one run names every file the install left out.
    for (const char* file :
         {"bin/meridock", "bin/tintlist", "bin/telrig", "share/meridock/LETTER.INF",
          "share/meridock/A-READ.1ST", "share/meridock/A-READ.2ND", "share/meridock/tintlist.cfg",
          "share/man/man1/meridock.1.gz", "share/man/man1/tintlist.1.gz",
          "share/man/man1/telrig.1.gz", "share/man/man5/scrnctrl.5.gz"})
        EXPECT_TRUE(fs::exists(prefix.path() / file)) << file;

    // Kept apart from the prefix, so that the last check can tell a copied file from an installed
    // one. The session is declared after both folders and is therefore destroyed before them.
    OfficeFolder office;
    TmuxSession tmux("installed");
    tmux.start(office.path(), showingExitCode(shellWord((prefix.path() / "bin/meridock").string())));

    // The first-run notice offers the read-me: the installed one.
    ASSERT_TRUE(tmux.waitFor("Please Read This!")) << tmux.screen();
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitFor("MERIDOCK - CLIENT AND PROSPECT MANAGER")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("A  D  V  I  S  O  R  Y")) << tmux.screen();
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitFor("Make your changes and hit ESC when finished.")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor(kMenuTitle)) << tmux.screen();

    // The catalog: its eight categories, and a letter from the installed LETTER.INF.
    tmux.send("s");
    ASSERT_TRUE(tmux.waitFor("HEALTH COVERAGES")) << tmux.screen();
    // One snapshot serves all eight checks, so they judge the same screen that a failure prints.
    const std::string categories = tmux.screen();
    for (const char* category :
         {"THE PROSPECTOR", "THE REFERRAL", "INDIVIDUAL NEEDS", "FAMILY NEEDS", "ESTATE PLANNING",
          "THE BUSINESS MARKET", "POLICY SERVICE", "HEALTH COVERAGES"})
        EXPECT_NE(categories.find(category), std::string::npos) << category << "\n" << categories;
    // No arrow key is sent first: ENTER takes the entry the bar starts on, here and in the letter
    // list that follows.
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitFor("NEWCOMER TO CITY")) << tmux.screen();
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitFor("Welcome to our community!")) << tmux.screen();
    // Each ESC goes back one level, from letter to letter list to categories to menu. Waiting for
    // the heading in between keeps an ESC from reaching a screen that is still closing.
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("LTR #  DESCRIPTION")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("CATEGORY")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor(kMenuTitle)) << tmux.screen();

    // The lister, run from beside the installed meridock, with the installed colours.
    tmux.send("w");
    ASSERT_TRUE(tmux.waitFor("FileName=")) << tmux.screen();
    const std::string listing = tmux.screen();
    // The office began empty, so this file can only come from the first run above.
    EXPECT_NE(listing.find("MERIDOCK.CFG"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("No TINTLIST.CFG found"), std::string::npos) << listing;
    // The plain screen text cannot show colours, so this capture keeps the escape sequences.
    // Colour 13 is 8 (bright) + 5 (magenta), which a terminal writes as 90 + 5 = 95; the name must
    // follow the sequence directly.
    EXPECT_NE(tmux.screenWithColours().find("\x1b[95mMERIDOCK.CFG"), std::string::npos)
        << "CFG=13 (light magenta) from the installed tintlist.cfg";
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor(kMenuTitle)) << tmux.screen();
    tmux.send("x");
    // The exit code appears only after meridock has ended, so the folder is examined when nothing
    // more can be written to it.
    ASSERT_TRUE(tmux.waitFor("exit code 0")) << tmux.screen();

    // Nothing was copied into the office folder.
    for (const char* file : {"LETTER.INF", "A-READ.1ST", "A-READ.2ND", "tintlist.cfg"})
        EXPECT_FALSE(office.exists(file)) << file;
}

}  // namespace
}  // namespace meridock
