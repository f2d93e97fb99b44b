/*
 * Exercises the command line limit, in-process built-ins and module lifetime, with a new
 * ScriptedServices in each test so that registrations do not carry over.
 */
#include "services/programs/programs.h"

#include <gtest/gtest.h>

#include <memory>

#include "services/testing.h"

namespace meridock {
namespace {

using testing::ScriptedServices;

TEST(ProgramsTest, TheCommandLineIsCutAt127Characters) {
    ScriptedServices s;
    s.programs.setCommandLine(std::string(200, 'x'));
    EXPECT_EQ(s.programs.commandLine().size(), 127u);
    // A shorter text replaces the long one whole.
    s.programs.setCommandLine("TINTLIST");
    EXPECT_EQ(s.programs.commandLine(), "TINTLIST");
}

TEST(ProgramsTest, BuiltInProgramsRunInProcessWhateverTheCase) {
    ScriptedServices s;
    int runs = 0;
    s.programs.registerBuiltIn("OPENING", [&](Services& services) {
        services.screen.display({1, 1}, "menu", TextStyle{});
        ++runs;
        return uint8_t{0};
    });
    s.programs.setCommandLine("  opening");
    EXPECT_EQ(s.programs.runCommandLine(), 0);
    // The result is not checked here; runs reaching 2 shows that the name with .EXE found the same
    // built-in.
    s.programs.setCommandLine("OPENING.EXE");
    s.programs.runCommandLine();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(s.line(1).substr(0, 4), "menu");
}

// The return code counts the runs of one instance: 1 means newly built, 2 that the held one was
// used again.
struct Counter : Module {
    int calls = 0;
    int run(Services&) override { return ++calls; }
};

TEST(ProgramsTest, AModuleKeepsItsStateUntilItIsReleased) {
    ScriptedServices s;
    int built = 0;
    s.programs.registerModule("RN", [&] {
        ++built;
        return std::make_unique<Counter>();
    });
    EXPECT_EQ(s.programs.callModule("RN"), 1);
    EXPECT_EQ(s.programs.callModule("RN"), 2);
    // Drops the instance but keeps the factory, so the next call builds a second Counter.
    s.programs.releaseModule("RN");
    EXPECT_EQ(s.programs.callModule("RN"), 1);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(s.programs.callModule("QEWP"), -1);
    s.programs.releaseModule("QEWP");  // not held: nothing happens
}

}  // namespace
}  // namespace meridock
