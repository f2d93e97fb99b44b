// The real meridock in tmux: a failure is shown until the agent has seen it,
// never painted over by the next screen in the same moment.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "services/testing.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

using namespace std::chrono_literals;
using testing::OfficeFolder;
using testing::TmuxSession;

constexpr const char* kMenuTitle = "M  E  R  I  D  O  C  K";

// Gives each test a fresh office folder and a tmux session. The helpers with ASSERT in them return
// void because a fatal assertion needs that; a failure in one ends the helper, not the test that
// called it.
class FailuresShown : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip or a fatal failure in SetUp keeps the test body from running.
        if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(std::filesystem::exists(meridock_));
    }

    // meridock in the office folder, up to its main menu.
    void start() {
        // The wrapper puts the exit code on the screen after meridock ends, which toTheMenuAndOut
        // waits for.
        tmux_.start(office_.path(), testing::showingExitCode(testing::shellWord(meridock_)));
        ASSERT_TRUE(testing::toTheMainMenu(tmux_));
    }

    // The text is on the screen and still there a moment later: nothing
    // painted over it.
    ::testing::AssertionResult stays(const std::string& text) const {
        if (!tmux_.waitFor(text)) return ::testing::AssertionFailure() << tmux_.screen();
        // waitFor alone would also pass for a text shown for an instant. The pause gives a
        // following screen time to cover it, and the screen is then read anew.
        std::this_thread::sleep_for(500ms);
        if (tmux_.screen().find(text) == std::string::npos)
            return ::testing::AssertionFailure() << "painted over:\n" << tmux_.screen();
        return ::testing::AssertionSuccess();
    }

    void toTheMenuAndOut() const {
        ASSERT_TRUE(tmux_.waitFor(kMenuTitle)) << tmux_.screen();
        tmux_.send("x");
        ASSERT_TRUE(tmux_.waitFor("exit code 0")) << tmux_.screen();
    }

    // Declared before tmux_ and so destroyed after it: the session goes first, then the folder it
    // was started in.
    OfficeFolder office_;
    TmuxSession tmux_{"failures"};
    const std::string meridock_ = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
};

TEST_F(FailuresShown, ALetterTheEditorCannotLoadIsReportedUntilAKey) {
    std::string letter;
    // One line more than the 308 the editor takes.
    for (int n = 1; n <= 309; ++n) letter += "Line " + std::to_string(n) + "\r\n";
    office_.write("BIG.LTR", letter);
    start();
    tmux_.send("w");
    ASSERT_TRUE(tmux_.waitFor("FileName=")) << tmux_.screen();
    tmux_.type("BIG.LTR");
    tmux_.send("Enter");
    EXPECT_TRUE(stays("More than 308 lines in the file."));
    // Checked after the first text has held for half a second, so this one has to outlast that
    // wait as well.
    EXPECT_TRUE(stays("The file was left as it is. Hit any key to go back."));
    tmux_.send("Space");
    toTheMenuAndOut();
    // Byte for byte the same, and no backup: the refused load wrote nothing.
    EXPECT_EQ(office_.read("BIG.LTR"), letter);
    EXPECT_FALSE(office_.exists("BIG.BAK"));
}

TEST_F(FailuresShown, AProgramRunByNameLeavesItsOutputUntilAKey) {
    // The file's name is what ls will print, which also shows that the program runs in the office
    // folder.
    office_.write("NOTE-ONE.TXT", "");
    start();
    // tmux's name for Alt-F10.
    tmux_.send("M-F10");
    ASSERT_TRUE(tmux_.waitFor("Give name of program to run and hit ENTER")) << tmux_.screen();
    tmux_.type("ls");
    tmux_.send("Enter");
    EXPECT_TRUE(stays("NOTE-ONE.TXT"));
    EXPECT_TRUE(stays("Hit any key to return to MERIDOCK."));
    tmux_.send("Space");
    toTheMenuAndOut();
}

// A program with a screen of its own (the alternate screen, keys read by it)
// gets every key; the note comes after it has ended.
TEST_F(FailuresShown, AFullScreenProgramRunByNameKeepsItsKeys) {
    // The script switches to the alternate screen, clears it, waits for a line, stores that line
    // in ANSWER.TXT and switches back. The doubled backslashes leave \033 for the shell's printf
    // to turn into ESC. Started through sh, the file needs no execute permission.
    office_.write("FULL.SH",
                  "printf '\\033[?1049h\\033[2J\\033[HA SCREEN OF ITS OWN\\n'\n"
                  "read answer\n"
                  "printf '%s\\n' \"$answer\" > ANSWER.TXT\n"
                  "printf '\\033[?1049l'\n");
    start();
    tmux_.send("M-F10");
    ASSERT_TRUE(tmux_.waitFor("Give name of program to run and hit ENTER")) << tmux_.screen();
    tmux_.type("sh FULL.SH");
    tmux_.send("Enter");
    ASSERT_TRUE(tmux_.waitFor("A SCREEN OF ITS OWN")) << tmux_.screen();
    // The script is still waiting in read here, so the note must not have come yet.
    EXPECT_EQ(tmux_.screen().find("Hit any key to return"), std::string::npos) << tmux_.screen();
    tmux_.type("yes");
    tmux_.send("Enter");
    EXPECT_TRUE(stays("Hit any key to return to MERIDOCK."));
    // The note has appeared, so the script has ended and its file is complete. Had meridock taken
    // any of the keys, the answer would differ from "yes".
    EXPECT_EQ(office_.read("ANSWER.TXT"), "yes\n");
    tmux_.send("Space");
    toTheMenuAndOut();
}

// The client gets a name and nothing else, so F5 finds no number. The test stops in the form
// without going back to the menu.
TEST_F(FailuresShown, F5OnAClientWithoutANumberSaysSoAndDialsNothing) {
    start();
    tmux_.type("i");
    ASSERT_TRUE(tmux_.waitFor("I N D I V I D U A L")) << tmux_.screen();
    tmux_.send("Tab");
    tmux_.type("Nora Number");
    tmux_.send("Escape");
    ASSERT_TRUE(tmux_.waitFor("Hit ENTER to add another or hit ESC to stop.")) << tmux_.screen();
    tmux_.send("Escape");
    ASSERT_TRUE(tmux_.waitFor(kMenuTitle)) << tmux_.screen();
    tmux_.type("r");
    ASSERT_TRUE(tmux_.waitFor("Nora Number")) << tmux_.screen();
    // Nora is the only client in the fresh folder, so ENTER opens her form.
    tmux_.send("Enter");
    ASSERT_TRUE(tmux_.waitFor("I N D I V I D U A L")) << tmux_.screen();
    tmux_.send("F5");
    EXPECT_TRUE(stays("This client has no phone number to dial."));
    EXPECT_EQ(tmux_.screen().find("You are calling"), std::string::npos) << tmux_.screen();
    tmux_.send("Enter");
    ASSERT_TRUE(tmux_.waitFor("I N D I V I D U A L")) << tmux_.screen();
    // The form's title may already be on the screen beside the message, in which case the wait
    // above returns at once. The pause lets the message go before its absence is checked.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(tmux_.screen().find("no phone number"), std::string::npos) << tmux_.screen();
}

// Nothing puts LETTER.INF in the fresh office folder, so opening the catalog entry has to fail.
// The message must name that folder, and a key must lead back to the list it came from.
TEST_F(FailuresShown, TheCatalogWithoutItsFileSaysWhereItLooked) {
    start();
    tmux_.type("s");
    ASSERT_TRUE(tmux_.waitFor("║ CATEGORY ║")) << tmux_.screen();
    tmux_.send("Enter");
    ASSERT_TRUE(tmux_.waitFor("LTR #")) << tmux_.screen();
    tmux_.send("Enter");
    EXPECT_TRUE(stays("The catalog file LETTER.INF is missing."));
    EXPECT_TRUE(stays("Looked for in " + office_.path().string()));
    tmux_.send("Space");
    ASSERT_TRUE(tmux_.waitFor("LTR #")) << tmux_.screen();
    // As with the phone message: time for the repaint before looking for what should be gone.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(tmux_.screen().find("LETTER.INF is missing"), std::string::npos) << tmux_.screen();
    // One ESC for each level, each sent only after its screen is seen: the letter list, then the
    // categories, then the main menu.
    tmux_.send("Escape");
    ASSERT_TRUE(tmux_.waitFor("║ CATEGORY ║")) << tmux_.screen();
    tmux_.send("Escape");
    toTheMenuAndOut();
    EXPECT_FALSE(office_.exists("WHATLTR.FLE"));
}

}  // namespace
}  // namespace meridock
