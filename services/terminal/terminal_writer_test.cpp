#include "services/terminal/terminal_writer.h"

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
    model.cursor = {25, 80};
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
    model.cursor = {5, 11};
    writer.update(model);
    model.at(5, 11).character = 'x';
    model.cursor.column = 12;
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

TEST(TerminalWriterTest, WithoutUtf8TheBoxesAreDrawnInPlainAscii) {
    struct Case {
        uint8_t character;
        char shown;
    };
    const Case cases[] = {
        {0xC9, '+'}, {0xCD, '='}, {0xBB, '+'}, {0xBA, '|'}, {0xC8, '+'}, {0xBC, '+'},  // double
        {0xDA, '+'}, {0xC4, '-'}, {0xBF, '+'}, {0xB3, '|'}, {0xC0, '+'}, {0xD9, '+'},  // single
        {0xC5, '+'}, {0xCB, '+'}, {0xB5, '+'},                                         // crossings
        {0xB0, '.'}, {0xB1, ':'}, {0xB2, '#'}, {0xDB, '#'}, {0xDF, '#'},               // shades
        {0x10, '>'}, {0x11, '<'}, {0x18, '^'}, {0x19, 'v'}, {0xFB, 'v'}, {0xFE, '#'},  // signs
        {0x82, 'e'}, {0x9A, 'U'}, {0xA4, 'n'}, {0xE1, 'B'},                            // letters
        {'A', 'A'},  {'~', '~'},  {0x00, ' '}, {0xFF, ' '},
    };
    for (const Case& c : cases) {
        TerminalWriter writer(TerminalWriter::Colours::Sixteen, TerminalWriter::Characters::Ascii);
        std::string shown;
        writer.appendCharacter(shown, c.character);
        EXPECT_EQ(shown, std::string(1, c.shown)) << int(c.character);
    }

    // A whole screen of every byte carries no byte outside ASCII.
    TerminalWriter writer(TerminalWriter::Colours::Sixteen, TerminalWriter::Characters::Ascii);
    ScreenModel model;
    for (int i = 0; i < 256; ++i) model.at(1 + i / 80, 1 + i % 80).character = uint8_t(i);
    for (unsigned char byte : writer.update(model)) {
        EXPECT_LT(byte, 0x80);
        if (byte < 0x20) {
            EXPECT_EQ(byte, 0x1B);  // only escape sequences
        }
    }
}

}  // namespace
}  // namespace meridock
