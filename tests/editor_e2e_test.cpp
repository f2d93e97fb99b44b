// The real meridock in a pseudo-terminal: "W", a new letter name, two lines
// typed in the editor, ESC, "S", ENTER; the letter file holds the two lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/testing.h"

namespace meridock {
namespace {

TEST(EditorEndToEnd, ANewLetterTypedAndSaved) {
    testing::OfficeFolder office;
    const std::string meridock = std::string(MERIDOCK_PROGRAM_DIR) + "/meridock";
    ASSERT_TRUE(std::filesystem::exists(meridock));
    // C:\QE.CFG in the office folder rather than in the home directory.
    office.write("SCRNCTRL", "C=" + office.path().string() + "\n");

    testing::ScriptedServices run(
        // First run: the notice, the advisory and the configuration screen.
        "<Esc><Enter><Esc>"
        // The letter, and out of the program.
        "WNEW.LTR<Enter>"
        "Dear friend,<Enter>thank you for your letter.<Esc>S<Enter>"
        "X");
    run.programs.setCommandLine(meridock);
    EXPECT_EQ(run.programs.runCommandLine(), 0) << run.dump();

    EXPECT_EQ(office.read("NEW.LTR"), "Dear friend,\r\nthank you for your letter.\r\n") << run.dump();
    EXPECT_FALSE(office.exists("NEW.BAK"));
    EXPECT_FALSE(office.exists("WHATLTR.FLE"));
    EXPECT_EQ(office.read("QE.CFG"), "COLOR IS: 11\r\n");
}

}  // namespace
}  // namespace meridock
