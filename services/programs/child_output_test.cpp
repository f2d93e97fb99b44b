#include <gtest/gtest.h>

#include "services/programs/pty_runner.h"
#include "services/testing.h"

namespace meridock {
namespace {

TEST(ChildOutput, TextAndColoursLandInTheModelOverWhatWasThere) {
    testing::ScriptedServices s;
    s.screen.display({1, 1}, "under", style(colour::kWhite, colour::kBlue));
    feedChildOutput(s.screen, "\x1b[3;5H\x1b[1;33;41mhi\x1b[0m \xe2\x96\x88");
    EXPECT_EQ(s.line(1).substr(0, 5), "under");  // the child did not clear it
    EXPECT_EQ(s.line(3).substr(4, 4), "hi \xdb");  // U+2588 is code page 437 0xDB
    EXPECT_EQ(s.attribute(3, 5), 0x4E);             // bright yellow on red
    EXPECT_EQ(s.screen.model().cursor, (Position{3, 9}));
}

}  // namespace
}  // namespace meridock
