// ALT+I, ALT+D, ALT+O and the date text.
#include <gtest/gtest.h>

#include "editor/flow_test_support.h"
#include "editor/line_commands.h"

namespace meridock::qe::testing {
namespace {

using LineCommandTest = EditorFlow;

constexpr std::string_view kSave = "<Esc>S<Enter>";
// From text line 1 to window row 22 with text line 308 on it.
const std::string kToLine308 = repeat("<PgDn>", 13) + repeat("<Down>", 21);

std::vector<std::string> numberedWith(int count, int blankAt) {
    std::vector<std::string> lines = numberedLines(count);
    lines.insert(lines.begin() + (blankAt - 1), "");
    lines.resize(count);
    return lines;
}

TEST_F(LineCommandTest, AltIOnLine308BlanksIt) {
    letter("A.LTR", numberedLines(308));
    ASSERT_TRUE(edit(kToLine308 + "<A-i>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), linesFile(numberedLines(307)));
}

// No line follows 308 to move up, so the result on disk is the same as for the insert.
TEST_F(LineCommandTest, AltDOnLine308BlanksIt) {
    letter("A.LTR", numberedLines(308));
    ASSERT_TRUE(edit(kToLine308 + "<A-d>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), linesFile(numberedLines(307)));
}

TEST_F(LineCommandTest, AltIOnAFullLetterDropsLine308) {
    letter("A.LTR", numberedLines(308));
    ASSERT_TRUE(edit("<Down><Down><A-i>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), linesFile(numberedWith(308, 3)));
}

TEST_F(LineCommandTest, AltIAndAltDKeepTheCursorOnItsScreenPosition) {
    letter("A.LTR", numberedLines(40));
    EXPECT_FALSE(edit("<PgDn><Down><Right><Right><A-i>"));
    EXPECT_EQ(row(1), "Line 23");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "Line 24");
    EXPECT_EQ(cursor(), std::make_pair(3, 3));
    handOff("A.LTR");
    EXPECT_FALSE(edit("<PgDn><Down><Right><Right><A-d>"));
    EXPECT_EQ(row(1), "Line 23");
    EXPECT_EQ(row(2), "Line 25");
    EXPECT_EQ(cursor(), std::make_pair(3, 3));
}

// "ONE" exists only on the screen when ALT+D is pressed. Without storing the window first, the
// rebuilt text would bring back "one".
TEST_F(LineCommandTest, TheLineCommandsSeeWhatWasTypedOnTheScreen) {
    letter("A.LTR", {"one", "two"});
    ASSERT_TRUE(edit("ONE<Down><A-d>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), "ONE\r\n");
}

// The cursor stays on the first row while the text moves up, so the second ALT+D removes "two".
TEST_F(LineCommandTest, AltDOnTheLastLinesCursorRow) {
    letter("A.LTR", {"one", "two", "three"});
    ASSERT_TRUE(edit("<A-d><A-d>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), "three\r\n");
}

TEST_F(LineCommandTest, AltOOnAnEmptyLetter) {
    handOff("A.LTR");
    ASSERT_TRUE(edit("<A-o>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), linesFile({"December 22, 2026", "", "{   Name      }",
                                               "{   Address   }", "{   Address   }",
                                               "{   Address   }", "", "", "Dear", "", "", "",
                                               "Sincerely,"}));
}

// 11 heading lines, 20 text lines, two blank ones and the closing make 34.
TEST_F(LineCommandTest, AltOOnALetterOf20Lines) {
    letter("A.LTR", numberedLines(20));
    ASSERT_TRUE(edit("<A-o>" + std::string(kSave)));
    std::vector<std::string> expected = {"December 22, 2026", "", "{   Name      }",
                                         "{   Address   }", "{   Address   }", "{   Address   }",
                                         "", "", "Dear", "", ""};
    for (const std::string& text : numberedLines(20)) expected.push_back(text);
    expected.insert(expected.end(), {"", "", "Sincerely,"});
    EXPECT_EQ(folder.read("A.LTR"), linesFile(expected));
    EXPECT_EQ(expected.size(), 34u);
}

TEST_F(LineCommandTest, AltOOnAFullLetterDropsTheLinesPast308AndHasNoClosing) {
    letter("A.LTR", numberedLines(308));
    ASSERT_TRUE(edit("<A-o>" + std::string(kSave)));
    std::string file = folder.read("A.LTR");
    EXPECT_NE(file.find("\r\nLine 297\r\n"), std::string::npos);
    EXPECT_EQ(file.find("Line 298"), std::string::npos);
    EXPECT_EQ(file.find("Sincerely,"), std::string::npos);
}

TEST_F(LineCommandTest, AltOShowsTheTopOfTheLetterWithTheCursorWhereItStood) {
    letter("A.LTR", numberedLines(40));
    EXPECT_FALSE(edit("<PgDn><Down><Down><Right><A-o>"));
    EXPECT_EQ(row(1), "December 22, 2026");
    EXPECT_EQ(row(9), "Dear");
    EXPECT_EQ(row(12), "Line 1");
    EXPECT_EQ(cursor(), std::make_pair(4, 2));
}

// The callback sets the clock to month 13, so the placeholder must come through the whole command,
// not just the date function.
TEST_F(LineCommandTest, AltOWithAnInvalidMonthWritesTheDatePlaceholder) {
    handOff("A.LTR");
    EXPECT_FALSE(edit("<A-o>", [](ScriptedServices& services) { services.clock.setFixed(2026, 13, 5); }));
    EXPECT_EQ(row(1), "{  DATE  }");
    EXPECT_EQ(row(3), "{   Name      }");
}

struct DateCase {
    const char* digits;
    const char* text;
};

class DateTextTest : public ::testing::TestWithParam<DateCase> {};

// The size is checked before trimming, since the padding is part of the result.
TEST_P(DateTextTest, Builds19Characters) {
    std::string text = buildDateText(GetParam().digits);
    EXPECT_EQ(text.size(), 19u);
    EXPECT_EQ(std::string(trimRight(text)), GetParam().text);
}

// These cover a day with a leading zero, the longest month name, a short name with much padding to
// shrink, and months that are too low, too high or not digits.
INSTANTIATE_TEST_SUITE_P(Dates, DateTextTest,
                         ::testing::Values(DateCase{"19880105", "January 5, 1988"},
                                           DateCase{"19881231", "December 31, 1988"},
                                           DateCase{"20260922", "September 22, 2026"},
                                           DateCase{"20000510", "May 10, 2000"},
                                           DateCase{"19880001", "{  DATE  }"},
                                           DateCase{"19881301", "{  DATE  }"},
                                           DateCase{"1988AB01", "{  DATE  }"}));

}  // namespace
}  // namespace meridock::qe::testing
