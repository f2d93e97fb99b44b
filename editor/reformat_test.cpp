// ALT+R, the paragraph reformat, and ALT+M, the margin ruler.
#include <gtest/gtest.h>

#include "editor/flow_test_support.h"

namespace meridock::qe::testing {
namespace {

using ReformatTest = EditorFlow;

constexpr std::string_view kSave = "<Esc>S<Enter>";
const std::string kMargin40 = marginKeys(40);
const std::string kTooBig = "PARA. TOO BIG..ONLY HANDLE 22 LINES MAX..HIT ENTER NOW.";

struct ReformatCase {
    const char* name;
    int margin;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

class ReformatCaseTest : public EditorFlow, public ::testing::WithParamInterface<ReformatCase> {};

TEST_P(ReformatCaseTest, ReformatsTheParagraphAtTheCursor) {
    letter("A.LTR", GetParam().before);
    ASSERT_TRUE(edit(marginKeys(GetParam().margin) + "<A-r>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), linesFile(GetParam().after));
}

const std::string x34(34, 'x');

INSTANTIATE_TEST_SUITE_P(
    Paragraphs, ReformatCaseTest,
    ::testing::Values(
        ReformatCase{"DoubleSpacesAndABlankLineEnd",
                     40,
                     {"The  quick brown fox  jumps over the lazy dog and",
                      "runs  away into the  forest where nobody can", "see it any more.", "",
                      "Next paragraph stays."},
                     {"The quick brown fox jumps over the lazy", "dog and runs away into the forest where",
                      "nobody can see it any more.", "", "Next paragraph stays."}},
        ReformatCase{"ALineBeginningWithTwoSpacesEndsTheParagraph",
                     40,
                     {"one two", "three four", "  indented next paragraph", "more"},
                     {"one two three four", "  indented next paragraph", "more"}},
        ReformatCase{"TheIndentationIsKept",
                     40,
                     {"     Indented first line of a paragraph that runs on", "and on."},
                     {"     Indented first line of a paragraph", "that runs on and on."}},
        ReformatCase{"AHyphenAtTheMarginStays", 40, {x34 + " good-looking day"}, {x34 + " good-", "looking day"}},
        ReformatCase{"AFullStopAtTheMarginStays", 40, {x34 + " ends. Next"}, {x34 + " ends.", "Next"}},
        ReformatCase{"ACommaAtTheMarginStays", 40, {x34 + " then, more"}, {x34 + " then,", "more"}},
        ReformatCase{"AColonAtTheMarginStays", 40, {x34 + " list: more"}, {x34 + " list:", "more"}},
        ReformatCase{"AWordCrossingTheMarginMovesWhole", 40, {x34 + " crossing it"}, {x34, "crossing it"}},
        ReformatCase{"ALineFullTo80RunsIntoTheNext",
                     80,
                     {std::string(76, 'a') + " bcd", "efg hij"},
                     {std::string(76, 'a'), "bcdefg hij"}},
        ReformatCase{"ShorterLinesJoinAndTheRestMovesUp",
                     40,
                     {"a", "b", "c", "", "after"},
                     {"a b c", "", "after"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ReformatTest, OnlyTheParagraphFromTheCursorLineChanges) {
    letter("A.LTR", {"first  paragraph", "", "second  paragraph", "goes on"});
    ASSERT_TRUE(edit("<Down><Down><A-r>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), linesFile({"first  paragraph", "", "second paragraph goes on"}));
}

TEST_F(ReformatTest, TheCursorStaysOnItsScreenPosition) {
    letter("A.LTR", {"one", "two", "three"});
    EXPECT_FALSE(edit("<Right><Right><A-r>"));
    EXPECT_EQ(row(1), "one two three");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(cursor(), std::make_pair(2, 3));
}

TEST_F(ReformatTest, ABlankLineChangesNothing) {
    letter("A.LTR", {"one", "", "two  words"});
    ASSERT_TRUE(edit("<Down><A-r>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), linesFile({"one", "", "two  words"}));
}

TEST_F(ReformatTest, AParagraphOf22LinesIsReformatted) {
    std::vector<std::string> lines(22, "word");
    letter("A.LTR", lines);
    ASSERT_TRUE(edit(kMargin40 + "<A-r>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"),
              linesFile({"word word word word word word word word", "word word word word word word word word",
                         "word word word word word word"}));
}

TEST_F(ReformatTest, AParagraphOf23LinesIsRefused) {
    std::vector<std::string> lines(23, "word");
    letter("A.LTR", lines);
    EXPECT_FALSE(edit(kMargin40 + "<A-r>"));
    EXPECT_EQ(line(25), std::string(16, ' ') + kTooBig);
    EXPECT_EQ(attribute(25, 17), 0x2F);
    EXPECT_EQ(cursor(), std::make_pair(25, 40));
    handOff("A.LTR");
    ASSERT_TRUE(edit(kMargin40 + "<A-r><Enter>" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), linesFile(lines));
}

TEST_F(ReformatTest, AWordLongerThanTheLineIsRefused) {
    letter("A.LTR", {"short " + std::string(12, 'w') + " end"});
    EXPECT_FALSE(edit(marginKeys(10) + "<A-r>"));
    EXPECT_EQ(line(25), std::string(16, ' ') + kTooBig);
    handOff("A.LTR");
    ASSERT_TRUE(edit(marginKeys(10) + "<A-r>x" + std::string(kSave)));
    EXPECT_EQ(folder.read("A.LTR"), "short " + std::string(12, 'w') + " end\r\n");
}

TEST_F(ReformatTest, AFirstLineIndentedPastTheMarginIsRefused) {
    letter("A.LTR", {std::string(12, ' ') + "far in"});
    EXPECT_FALSE(edit(marginKeys(10) + "<A-r>"));
    EXPECT_EQ(line(25), std::string(16, ' ') + kTooBig);
}

TEST_F(ReformatTest, LinesPushedPast308AreDropped) {
    std::vector<std::string> lines = numberedLines(308);
    lines[306] = "aaaa bbbb cccc dddd";
    letter("A.LTR", lines);
    std::string keys = repeat("<PgDn>", 13) + repeat("<Down>", 20) + marginKeys(10) + "<A-r>";
    ASSERT_TRUE(edit(keys + std::string(kSave)));
    std::vector<std::string> expected = numberedLines(306);
    expected.insert(expected.end(), {"aaaa bbbb", "cccc dddd"});
    EXPECT_EQ(folder.read("A.LTR"), linesFile(expected));
}

TEST_F(ReformatTest, TheRulerOverTheWindow) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-m>"));
    std::string ruler(80, '\xC4');
    for (auto [digit, column] : {std::pair{'0', 1}, {'1', 11}, {'2', 20}, {'3', 30}, {'4', 40},
                                 {'5', 50}, {'6', 60}, {'7', 70}, {'8', 79}})
        ruler[column - 1] = digit;
    ruler[79] = ' ';
    EXPECT_EQ(qe->line(5), ruler);
    EXPECT_EQ(qe->line(6), std::string(79, ' ') + "\xDB");
    EXPECT_EQ(qe->line(7), std::string(17, '\xF0') + "Put cursor at new margin.......then hit ENTER" +
                               std::string(17, '\xF0') + " ");
    EXPECT_EQ(attribute(5, 1), 0x2F);
    EXPECT_EQ(attribute(7, 80), 0x2F);
    EXPECT_EQ(attribute(6, 1), 0x5F);
    EXPECT_EQ(attribute(6, 80), 0x5F);
    EXPECT_EQ(cursor(), std::make_pair(6, 80));
    EXPECT_EQ(row(1), "text");
}

TEST_F(ReformatTest, FiveLeftsMakeMargin75WithTheMarkerInColumn76) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-m><Left><Left><Left><Left><Left><Esc>x"));
    EXPECT_EQ(qe->line(6), std::string(74, ' ') + "\xDB     ") << "ESC and keys are ignored";
    handOff("A.LTR");
    EXPECT_FALSE(edit("<A-m><Left><Left><Left><Left><Left><Enter>"));
    for (int screenLine = 2; screenLine <= 23; ++screenLine)
        EXPECT_EQ(character(screenLine, 76), '\xDB') << screenLine;
    EXPECT_EQ(row(1), "text" + std::string(71, ' ') + "\xDB");
    EXPECT_EQ(status(), "WW=ON \xCD\xCDL-001 C-01");
}

TEST_F(ReformatTest, TheRulerStopsAtColumns1And80) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-m><Right>" + repeat("<Left>", 85) + "<Enter><A-m>"));
    EXPECT_EQ(qe->line(6), "\xDB" + std::string(79, ' '));
}

}  // namespace
}  // namespace meridock::qe::testing
