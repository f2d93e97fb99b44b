#include "services/programs/child_output_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "services/programs/pty_runner.h"
#include "services/testing.h"

namespace meridock {
namespace {

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(ChildOutputFilter, PassesOrdinaryOutputAsItIs) {
    const std::string output =
        "plain \xe2\x95\x94 text\r\n\x1b[1;33;44mcolour\x1b[0m\x1b[?1049h\x1b[5;10H\x1b]0;title\x07"
        "\x1b(B\x1b#8\x1b[38:2::1:2:3m\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m";
    ChildOutputFilter filter;
    EXPECT_EQ(filter.pass(output), output);
}

TEST(ChildOutputFilter, ASequenceKeepsItsFirstSixteenParameters) {
    struct Case {
        std::string name, in, out;
    };
    const std::string kNulStart("\x1b\0[\r", 4);  // ESC NUL [ CR: still a sequence
    const std::string first16 = "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16";
    const Case cases[] = {
        {"semicolons", "\x1b[" + first16 + ";17;18m", "\x1b[" + first16 + "m"},
        {"colons", "\x1b[38" + repeated(":", 40) + "5m", "\x1b[38" + repeated(":", 15) + "m"},
        {"empty", "\x1b[" + repeated(";", 20) + "H", "\x1b[" + repeated(";", 15) + "H"},
        {"then text", "\x1b[" + repeated(";", 20) + "mA;1", "\x1b[" + repeated(";", 15) + "mA;1"},
        {"controls inside", kNulStart + repeated(";\x7f", 20) + "m",
         kNulStart + repeated(";\x7f", 15) + repeated("\x7f", 5) + "m"},
        {"high byte after ESC", "\x1b\x8a[" + repeated(":", 20) + "m", "\x1b\x8a[" + repeated(":", 15) + "m"},
        {"after an intermediate", "\x1b*[?" + repeated(":", 20) + "h", "\x1b*[?" + repeated(":", 15) + "h"},
        {"cancelled", "\x1b[" + repeated(";", 20) + "\x18;;", "\x1b[" + repeated(";", 15) + "\x18;;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChildOutputFilter{}.pass(c.in), c.out);
        // The same in chunks of one byte.
        ChildOutputFilter filter;
        std::string chunked;
        for (char b : c.in) chunked += filter.pass(std::string_view(&b, 1));
        EXPECT_EQ(chunked, c.out);
    }
}

// libvterm 0.1.4 wrote past its parameter table on this line and crashed.
TEST(ChildOutputFilter, AChildWithManyParametersLeavesAWorkingScreen) {
    testing::ScriptedServices s;
    feedChildOutput(s.screen, "\x1b[38" + repeated(":", 40) + ";5;208mx\x1b[" + repeated(";", 40) +
                                  "m\x1b[2;1Hstill here");
    EXPECT_EQ(s.line(2).substr(0, 10), "still here");
}

}  // namespace
}  // namespace meridock
