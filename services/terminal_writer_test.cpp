#include "services/terminal_writer.h"

#include <gtest/gtest.h>

namespace meridock {
namespace {

TEST(TerminalWriterTest, OneFullSgrPerAttribute) {
    TerminalWriter sixteen;
    EXPECT_EQ(sixteen.sgr(0x9F), "\x1b[0;5;97;44m");
    EXPECT_EQ(sixteen.sgr(0x07), "\x1b[0;37;40m");
    EXPECT_EQ(sixteen.sgr(0x4E), "\x1b[0;93;41m");
    EXPECT_EQ(sixteen.sgr(0x31), "\x1b[0;34;46m");
    TerminalWriter eight(TerminalWriter::Colours::Eight);
    EXPECT_EQ(eight.sgr(0x4E), "\x1b[0;1;33;41m");
    EXPECT_EQ(eight.sgr(0x06), "\x1b[0;33;40m");
}

TEST(TerminalWriterTest, OnlyChangedCellsAreWritten) {
    TerminalWriter writer;
    ScreenModel model;
    model.cursorLine = 24;
    model.cursorColumn = 79;
    std::string first = writer.update(model);
    EXPECT_GT(first.size(), 2000u);
    EXPECT_EQ(writer.update(model), "");

    model.at(12, 34).character = 0xCD;  // a double line, same colours
    EXPECT_EQ(writer.update(model), "\x1b[12;34H\xe2\x95\x90\x1b[25;80H");

    model.at(1, 1) = Cell{'A', 0x1F};
    model.at(1, 2) = Cell{'B', 0x1F};
    model.at(1, 3) = Cell{'C', 0x4E};
    EXPECT_EQ(writer.update(model), "\x1b[1;1H\x1b[0;97;44mAB\x1b[0;93;41mC\x1b[25;80H");

    writer.invalidate();
    EXPECT_GT(writer.update(model).size(), 2000u);  // every cell again
}

TEST(TerminalWriterTest, TypingAtTheCursorNeedsNoCursorMoves) {
    TerminalWriter writer;
    ScreenModel model;
    model.cursorLine = 4;
    model.cursorColumn = 10;
    writer.update(model);
    model.at(5, 11).character = 'x';
    model.cursorColumn = 11;
    EXPECT_EQ(writer.update(model), "x");
}

TEST(TerminalWriterTest, TheCursorIsHiddenWhileALargeUpdateDraws) {
    TerminalWriter writer;
    ScreenModel model;
    std::string full = writer.update(model);
    EXPECT_TRUE(full.starts_with("\x1b[?25l"));
    EXPECT_TRUE(full.ends_with("\x1b[1;1H\x1b[?25h"));
    model.cursorVisible = false;
    EXPECT_EQ(writer.update(model), "\x1b[?25l");
}

}  // namespace
}  // namespace meridock
