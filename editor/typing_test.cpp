// The key loop: cursor keys, the window, overwrite and insert typing, word wrap.
#include <gtest/gtest.h>

#include "editor/flow_test_support.h"

namespace meridock::qe::testing {
namespace {

using TypingTest = EditorFlow;

// The cursor as window row and column, from the status text.
std::string at(int textLine, int column) {
    char text[16];
    std::snprintf(text, sizeof text, "L-%03d C-%02d", textLine, column);
    return text;
}

struct CursorCase {
    const char* name;
    std::string keys;
    std::pair<int, int> screenCursor;  // line, column
};

class CursorKeyTest : public EditorFlow, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorKeyTest, MovesTheCursor) {
    letter("A.LTR", {"Dear friend,", "", "thank you for your letter."});
    EXPECT_FALSE(edit(GetParam().keys));
    EXPECT_EQ(cursor(), GetParam().screenCursor);
    EXPECT_EQ(rowText(1), "Dear friend,") << "no key changes the text";
    EXPECT_EQ(rowText(3), "thank you for your letter.");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CursorKeyTest,
    ::testing::Values(
        CursorCase{"EnterGoesToColumn1OfTheNextRow", "<Right><Right><Enter>", {3, 1}},
        CursorCase{"BackspaceAtRow1Column1GoesToTheMargin", "<Bs>", {2, 80}},
        CursorCase{"BackspaceWithMargin60", marginKeys(60) + "<Bs>", {2, 60}},
        CursorCase{"LeftFromColumn1GoesToThePreviousRow", "<Down><Left>", {2, 80}},
        CursorCase{"BackspaceDeletesNothing", "<Right><Bs>", {2, 1}},
        CursorCase{"TabAtTheMarginGoesToTheNextRow", marginKeys(3) + "<Tab><Tab><Tab>", {3, 1}},
        CursorCase{"RightArrow", "<Right><Right>", {2, 3}},
        CursorCase{"UpAtRow1StaysAtTopLine1", "<Up>", {2, 1}},
        CursorCase{"DownThenUp", "<Down><Down><Up>", {3, 1}},
        CursorCase{"F2IsUp", "<Down><Down><F2>", {3, 1}},
        CursorCase{"Home", "<Down><Down><Right><Home>", {2, 1}},
        CursorCase{"EndGoesRightOfTheLastCharacter", "<End>", {2, 13}},
        CursorCase{"EndOnABlankRowStays", "<Down><Right><End>", {3, 2}},
        CursorCase{"EndWithTextInTheMarginColumn", marginKeys(10) + "<Down><Down><End>", {4, 10}},
        CursorCase{"EndBeforeTheMargin", marginKeys(5) + "<End>", {2, 5}},
        CursorCase{"PastTheMarginAfterTheRuler", "<End>" + marginKeys(10), {3, 1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TypingTest, OverwriteTypingReplacesCharactersOnTheScreen) {
    letter("A.LTR", {"Dear friend,"});
    EXPECT_FALSE(edit("<Right><Right><Right><Right><Right>Alfred<x01>"));
    EXPECT_EQ(row(1), "Dear Alfred\x01");
    EXPECT_EQ(status(), "WW=ON \xCD\xCDL-001 C-13");
    EXPECT_EQ(attribute(2, 6), 0x07);
}

TEST_F(TypingTest, TypingPastTheMarginGoesOnInTheNextRow) {
    letter("A.LTR", {});
    EXPECT_FALSE(edit(marginKeys(5) + "<A-w>abcdefg"));
    EXPECT_EQ(row(1), "abcde\xDB");
    EXPECT_EQ(row(2), "fg   \xDB");
}

TEST_F(TypingTest, DownAtRow22WithTopLine287StaysPut) {
    letter("A.LTR", numberedLines(308));
    EXPECT_FALSE(edit(repeat("<PgDn>", 13) + repeat("<Down>", 22)));
    EXPECT_EQ(row(1), "Line 287");
    EXPECT_EQ(row(22), "Line 308");
    EXPECT_EQ(cursor(), std::make_pair(23, 1));
    EXPECT_EQ(status().substr(8), at(308, 1));
}

TEST_F(TypingTest, DownAtRow22ScrollsOneLine) {
    letter("A.LTR", numberedLines(40));
    EXPECT_FALSE(edit(repeat("<Down>", 22)));
    EXPECT_EQ(row(1), "Line 2");
    EXPECT_EQ(cursor(), std::make_pair(23, 1));
}

TEST_F(TypingTest, UpAtRow1ScrollsBackOneLine) {
    letter("A.LTR", numberedLines(40));
    EXPECT_FALSE(edit("<PgDn><Up>"));
    EXPECT_EQ(row(1), "Line 22");
    EXPECT_EQ(cursor(), std::make_pair(2, 1));
}

struct PageCase {
    const char* name;
    std::string keys;
    int topLine;
    std::pair<int, int> screenCursor;
};

class PageKeyTest : public EditorFlow, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageKeyTest, MovesTheWindow) {
    letter("A.LTR", numberedLines(308));
    EXPECT_FALSE(edit(GetParam().keys));
    EXPECT_EQ(row(1), "Line " + std::to_string(GetParam().topLine));
    EXPECT_EQ(cursor(), GetParam().screenCursor);
}

// Down on row 22 scrolls one line, so 21 Downs reach row 22 and each more
// Down raises the top line by one.
INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeyTest,
    ::testing::Values(
        PageCase{"PgDn", "<Right><Down><PgDn>", 23, {3, 2}},
        PageCase{"PgDnFrom280", repeat("<PgDn>", 12) + repeat("<Down>", 36) + "<PgDn>", 287, {23, 1}},
        PageCase{"PgDnAt287", repeat("<PgDn>", 14), 287, {2, 1}},
        PageCase{"PgUpFrom10", repeat("<Down>", 30) + "<Right><PgUp>", 1, {23, 2}},
        PageCase{"PgUpFrom45", "<PgDn><PgDn><Down><PgUp>", 23, {3, 1}},
        PageCase{"PgUpAtTopLine1", "<Down><Down><Right><PgUp>", 1, {2, 2}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TypingTest, TextTypedBeforeTheWindowMovesIsKept) {
    letter("A.LTR", numberedLines(30));
    EXPECT_FALSE(edit("Edited<PgDn>More<PgUp>"));
    EXPECT_EQ(row(1), "Edited");
    handOff("A.LTR");
    ASSERT_TRUE(edit("Edited<PgDn>More<PgUp><Esc>S<Enter>"));
    std::vector<std::string> expected = numberedLines(30);
    expected[0] = "Edited";
    expected[22] = "Line 2More";
    EXPECT_EQ(folder.read("A.LTR"), linesFile(expected));
}

TEST_F(TypingTest, ATypedBlockCharacterIsStoredAsASpace) {
    handOff("A.LTR");
    ASSERT_TRUE(edit("a<xDB>b<Esc>S<Enter>"));
    EXPECT_EQ(folder.read("A.LTR"), "a b\r\n");
}

// Word wrap with right margin 60.
const std::string kMargin60 = marginKeys(60);

TEST_F(TypingTest, AWordCrossingTheMarginMovesDownWithTheNextLetter) {
    handOff("A.LTR");
    std::string text = std::string(54, 'a') + " hello";  // "o" lands in column 60
    EXPECT_FALSE(edit(kMargin60 + text + "X"));
    EXPECT_EQ(row(1), std::string(54, 'a') + std::string(6, ' ') + "\xDB");
    EXPECT_EQ(row(2), std::string("helloX") + std::string(54, ' ') + "\xDB");
    EXPECT_EQ(cursor(), std::make_pair(3, 7));
}

struct NoCarryCase {
    const char* name;
    char atMargin;
};

class NoCarryTest : public EditorFlow, public ::testing::WithParamInterface<NoCarryCase> {};

TEST_P(NoCarryTest, NothingMovesWhenTheMarginColumnEndsAWord) {
    handOff("A.LTR");
    std::string text = std::string(50, 'a') + " bbbbbbbb" + GetParam().atMargin;
    EXPECT_FALSE(edit(kMargin60 + text + "X"));
    EXPECT_EQ(row(1), text + "\xDB");
    EXPECT_EQ(row(2).substr(0, 1), "X");
}

INSTANTIATE_TEST_SUITE_P(Breaks, NoCarryTest,
                         ::testing::Values(NoCarryCase{"Space", ' '}, NoCarryCase{"Comma", ','},
                                           NoCarryCase{"FullStop", '.'}, NoCarryCase{"Semicolon", ';'},
                                           NoCarryCase{"Colon", ':'}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TypingTest, AWordOf60LettersIsNotCarried) {
    handOff("A.LTR");
    EXPECT_FALSE(edit(kMargin60 + std::string(60, 'w') + "X"));
    EXPECT_EQ(row(1), std::string(60, 'w') + "\xDB");
    EXPECT_EQ(row(2), std::string("X") + std::string(59, ' ') + "\xDB");
}

TEST_F(TypingTest, CarryingOntoARowWithTextReplacesThatRow) {
    letter("A.LTR", {"", "old text on the second row"});
    EXPECT_FALSE(edit(kMargin60 + std::string(54, 'a') + " helloX"));
    EXPECT_EQ(row(2), std::string("helloX") + std::string(54, ' ') + "\xDB");
}

TEST_F(TypingTest, AHyphenAtTheMarginDoesNotStopTheCarry) {
    handOff("A.LTR");
    EXPECT_FALSE(edit(kMargin60 + std::string(50, 'a') + " well-know-X"));
    EXPECT_EQ(row(1), std::string(50, 'a') + std::string(10, ' ') + "\xDB");
    EXPECT_EQ(row(2).substr(0, 10), "well-know-");
}

TEST_F(TypingTest, WithWordWrapOffNothingIsCarried) {
    handOff("A.LTR");
    EXPECT_FALSE(edit(kMargin60 + "<A-w>" + std::string(54, 'a') + " helloX"));
    EXPECT_EQ(row(1), std::string(54, 'a') + " hello\xDB");
    EXPECT_EQ(row(2).substr(0, 1), "X");
}

TEST_F(TypingTest, TheWordIsCarriedWhenTheWindowScrolledUnderTheCursor) {
    letter("A.LTR", numberedLines(30));
    EXPECT_FALSE(edit(kMargin60 + repeat("<Down>", 21) + std::string(54, 'a') + " helloX"));
    EXPECT_EQ(row(1).substr(0, 7), "Line 2 ");
    EXPECT_EQ(row(21), std::string(54, 'a') + std::string(6, ' ') + "\xDB");
    EXPECT_EQ(row(22), std::string("helloX") + std::string(54, ' ') + "\xDB");
    EXPECT_EQ(status().substr(8), at(23, 7));
}

TEST_F(TypingTest, AWordWhoseRowLeftTheWindowStaysWhereItIs) {
    letter("A.LTR", numberedLines(30));
    EXPECT_FALSE(edit(kMargin60 + std::string(54, 'a') + " hello" + repeat("<Down>", 21) + "<Home>X"));
    EXPECT_EQ(row(1).substr(0, 7), "Xine 2 ");
    handOff("A.LTR");
    ASSERT_TRUE(edit(kMargin60 + std::string(54, 'a') + " hello" + repeat("<Down>", 21) +
                     "<Home>X<Esc>S<Enter>"));
    EXPECT_EQ(folder.read("A.LTR").substr(0, 70), std::string(54, 'a') + " hello\r\nXine 2\r\n");
}

TEST_F(TypingTest, TheCarryWorksInEveryColourScheme) {
    folder.write("QE.CFG", "COLOR IS: 01\r\n");
    handOff("A.LTR");
    EXPECT_FALSE(edit(kMargin60 + std::string(54, 'a') + " helloX"));
    EXPECT_EQ(row(2), "helloX");
    EXPECT_EQ(attribute(3, 61), 0x4F);
    EXPECT_EQ(attribute(3, 1), 0x1F);
}

// Insert mode.

TEST_F(TypingTest, InsertTypingPushesTheTextRight) {
    letter("A.LTR", {"xyz"});
    EXPECT_FALSE(edit("<Ins>ab"));
    EXPECT_EQ(row(1), "ab xyz");
    EXPECT_EQ(cursor(), std::make_pair(2, 3));
    EXPECT_EQ(line(1).substr(0, 6), "INSERT");
}

TEST_F(TypingTest, InsOffLeavesTheGap) {
    letter("A.LTR", {"xyz"});
    EXPECT_FALSE(edit("<Ins>ab<Ins>"));
    EXPECT_EQ(row(1), "ab xyz");
    EXPECT_EQ(line(1).substr(0, 6), "\xCD\xCD\xCD\xCD\xCD\xCD");
    EXPECT_EQ(attribute(1, 1), 0x70);
}

TEST_F(TypingTest, InsertLosesColumn80) {
    letter("A.LTR", {std::string(79, 'a') + "Z"});
    EXPECT_FALSE(edit("<Ins>"));
    EXPECT_EQ(row(1), " " + std::string(79, 'a'));
}

TEST_F(TypingTest, DelThenTheFirstKeyOnlyReopensTheGap) {
    letter("A.LTR", {"abc"});
    EXPECT_FALSE(edit("<Right><Ins><Del>"));
    EXPECT_EQ(row(1), "abc");
    handOff("A.LTR");
    EXPECT_FALSE(edit("<Right><Ins><Del>q"));
    EXPECT_EQ(row(1), "a bc");
    handOff("A.LTR");
    EXPECT_FALSE(edit("<Right><Ins><Del>qq"));
    EXPECT_EQ(row(1), "aq bc");
}

TEST_F(TypingTest, AnExtendedKeyAfterDelLetsTheNextKeyIn) {
    letter("A.LTR", {"abc"});
    // No gap stands at the cursor any more: the key is written over the "b".
    EXPECT_FALSE(edit("<Right><Ins><Del><Right><Left>q"));
    EXPECT_EQ(row(1), "aq c");
    handOff("A.LTR");
    EXPECT_FALSE(edit("<Right><Ins><Del><A-c>q"));
    EXPECT_EQ(row(1), "a bc") << "ALT+C keeps the gap consumed";
}

TEST_F(TypingTest, DelInOverwriteModeClosesTheRow) {
    letter("A.LTR", {std::string(80, 'a').replace(3, 1, "b")});
    EXPECT_FALSE(edit("<Right><Right><Right><Del>x"));
    EXPECT_EQ(row(1), std::string("aaax") + std::string(75, 'a'));
}

TEST_F(TypingTest, InsertTypingPastTheMarginGoesOnInTheNextRow) {
    letter("A.LTR", {"abcd", "next"});
    EXPECT_FALSE(edit(marginKeys(5) + "<End><Ins>xy"));
    EXPECT_EQ(row(1), "abcdx\xDB");
    EXPECT_EQ(row(2), "y next");
    EXPECT_EQ(attribute(3, 6), 0x70) << "the margin column holds text";
    EXPECT_EQ(cursor(), std::make_pair(3, 2));
}

}  // namespace
}  // namespace meridock::qe::testing
