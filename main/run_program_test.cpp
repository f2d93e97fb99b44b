// ALT+F10 in the main menu: running a program named by the user.
#include "main/run_program.h"

#include <gtest/gtest.h>

#include "main/main_flow_test_support.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

using testing::CallProbe;
using testing::MainProgramRun;

void probeProgram(MainProgramRun& run, CallProbe& probe) {
    run.s.programs.registerBuiltIn("MYPROG", [&probe](Services&) -> uint8_t {
        probe.called();
        return 0;
    });
}

TEST(RunProgram, Prompt) {
    MainProgramRun run("<A-F10>");
    run.configured();
    run.run();
    EXPECT_EQ(run.s.line(4).substr(14, 41), "Give name of program to run and hit ENTER");
    EXPECT_EQ(run.s.attribute(4, 15), 0x0F);
    EXPECT_EQ(run.s.attribute(4, 58), 0x4E);  // bright yellow on red
    EXPECT_EQ(run.s.attribute(4, 77), 0x4E);
    EXPECT_EQ(run.s.screen.model().cursor, (Position{4, 58}));
}

// The key that ends the input is not looked at: ESC runs the program too. The
// data files are closed while it runs and the menu comes back after a key.
TEST(RunProgram, EnterOrEscRunsTheProgram) {
    for (const char* keys : {"<A-F10>MYPROG<Enter> ", "<A-F10>MYPROG<Esc><Esc>"}) {
        SCOPED_TRACE(keys);
        MainProgramRun run(keys);
        run.configured();
        CallProbe probe;
        probeProgram(run, probe);
        run.run();
        EXPECT_EQ(probe.calls, 1);
        EXPECT_TRUE(probe.filesFree);
        EXPECT_EQ(run.menuPaints, 2);
        EXPECT_TRUE(run.showsMainMenu());
    }
}

TEST(RunProgram, BlankNameRunsNothing) {
    for (const char* keys : {"<A-F10><Enter>", "<A-F10><Esc>"}) {
        SCOPED_TRACE(keys);
        MainProgramRun run(keys);
        run.configured();
        CallProbe probe;
        probeProgram(run, probe);
        run.run();
        EXPECT_EQ(probe.calls, 0);
        EXPECT_EQ(run.menuPaints, 2);
    }
}

// What the program wrote stays, with a line at the bottom, until a key.
TEST(RunProgram, TheProgramsOutputStaysUntilAKeyIsPressed) {
    MainProgramRun run("<A-F10>MYPROG<Enter>");
    run.configured();
    run.s.programs.registerBuiltIn("MYPROG", [](Services& services) -> uint8_t {
        services.screen.display(Position{2, 1}, "total 8", TextStyle{});
        return 0;
    });
    run.run();
    EXPECT_TRUE(run.keysRanOut) << "a key is awaited";
    EXPECT_EQ(run.menuPaints, 1);
    EXPECT_EQ(trimRight(run.s.line(2)), "total 8");
    EXPECT_EQ(trimRight(run.s.line(25)), " Hit any key to return to MERIDOCK.");
    EXPECT_EQ(run.s.attribute(25, 2), 0x70);  // black on white
}

// Output down to the last line moves up one line for the note; nothing of it
// is covered.
TEST(RunProgram, OutputOnTheLastLineMovesUpForTheNote) {
    MainProgramRun run("<A-F10>MYPROG<Enter>");
    run.configured();
    run.s.programs.registerBuiltIn("MYPROG", [](Services& services) -> uint8_t {
        for (int line = 1; line <= 25; ++line)
            services.screen.display(Position{line, 1}, "output " + std::to_string(line),
                                    style(colour::kGreen, colour::kBlack));
        return 0;
    });
    run.run();
    EXPECT_TRUE(run.keysRanOut);
    EXPECT_EQ(trimRight(run.s.line(1)), "output 2");
    EXPECT_EQ(trimRight(run.s.line(24)), "output 25");
    EXPECT_EQ(run.s.attribute(24, 1), 0x02) << "the colours move with the characters";
    EXPECT_EQ(trimRight(run.s.line(25)), " Hit any key to return to MERIDOCK.");
}

// A program outside the system runs through the command interpreter.
TEST(RunProgram, ShellCommand) {
    MainProgramRun run("<A-F10>touch RAN.TXT<Enter> x");
    run.configured();
    run.run();
    EXPECT_FALSE(run.keysRanOut);
    EXPECT_TRUE(run.office.exists("RAN.TXT"));
    EXPECT_EQ(run.exitCode, 0);
}

// A name that cannot be run reports nothing; the menu comes back.
TEST(RunProgram, UnknownProgramGoesBackToTheMenu) {
    MainProgramRun run("<A-F10>no-such-program-x<Enter> x");
    run.configured();
    run.run();
    EXPECT_FALSE(run.keysRanOut);
    EXPECT_EQ(run.menuPaints, 2);
    EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace meridock
