/*
 * Tests the screen from two sides: its model, read back through lineText and at, and its terminal
 * bytes, played into the libvterm emulator. The last test joins the two by running a mix of writes
 * and scrolls and comparing all 25 x 80 cells. Lines and columns count from 1 on the screen, but
 * positions within lineText count from 0.
 */
#include "lister/text_screen.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <memory>

#include "services/base/cp437.h"

namespace meridock {
namespace {

TEST(TextScreen, TextWrapsAtColumn80AndScrollsAfterTheLastCell) {
    TextScreen screen;
    screen.clear();
    screen.write(1, 1, "TOP", 0x1E);
    screen.write(3, 79, "abcd", 0x0B);
    EXPECT_EQ(screen.lineText(3).substr(78), "ab");
    EXPECT_EQ(screen.lineText(4).substr(0, 2), "cd");
    EXPECT_EQ(screen.at(4, 1).attribute, 0x0B);

    // Filling line 25 to column 80 scrolls the whole screen at once.
    screen.write(25, 1, std::string(80, '='), 0x0B);
    EXPECT_EQ(screen.lineText(24), std::string(80, '='));
    EXPECT_EQ(screen.lineText(25), std::string(80, ' '));
    EXPECT_EQ(screen.at(25, 1).attribute, 0x07);
    EXPECT_EQ(screen.lineText(2).substr(78), "ab");  // line 3 moved up, line 1 gone
    EXPECT_NE(screen.lineText(1).substr(0, 3), "TOP");
}

TEST(TextScreen, CurrentColourAndLineAttributes) {
    TextScreen screen;
    screen.clear();
    screen.write(5, 1, "size", 0x0E);
    // Without a colour argument the text takes 0x0E from the write before.
    screen.write(25, 5, "prompt");
    EXPECT_EQ(screen.at(25, 5).attribute, 0x0E);
    screen.setLineAttribute(25, 0x00);
    EXPECT_EQ(screen.lineText(25).substr(4, 6), "prompt");
    EXPECT_EQ(screen.at(25, 5).attribute, 0x00);
    EXPECT_EQ(screen.at(25, 80).attribute, 0x00);
    EXPECT_EQ(screen.currentAttribute(), 0x0E);  // hiding a line sets no colour
}

TEST(TextScreen, ScrollingARegion) {
    TextScreen screen;
    screen.clear();
    for (int line = 1; line <= 25; ++line) screen.write(line, 1, std::to_string(line), 0x07);
    screen.scrollUp(5, 25, 0x00);
    EXPECT_EQ(screen.lineText(4).substr(0, 2), "4 ");
    EXPECT_EQ(screen.lineText(5).substr(0, 2), "6 ");
    EXPECT_EQ(screen.lineText(24).substr(0, 2), "25");
    EXPECT_EQ(screen.lineText(25), std::string(80, ' '));
    EXPECT_EQ(screen.at(25, 40).attribute, 0x00);
}

TEST(TextScreen, SgrOfPcAttributes) {
    EXPECT_EQ(TextScreen::sgr(0x07, TextScreen::Palette::Sixteen), "\x1b[0;37;40m");
    EXPECT_EQ(TextScreen::sgr(0x74, TextScreen::Palette::Sixteen), "\x1b[0;31;47m");
    EXPECT_EQ(TextScreen::sgr(0x4F, TextScreen::Palette::Sixteen), "\x1b[0;97;41m");
    EXPECT_EQ(TextScreen::sgr(0x1E, TextScreen::Palette::Sixteen), "\x1b[0;93;44m");
    EXPECT_EQ(TextScreen::sgr(0x00, TextScreen::Palette::Sixteen), "\x1b[0;30;40m");
    // 0x9A is the blink bit, background 1 (blue, ANSI 4) and foreground 10 (bright green, 90 + 2).
    EXPECT_EQ(TextScreen::sgr(0x9A, TextScreen::Palette::Sixteen), "\x1b[0;5;92;44m");
    EXPECT_EQ(TextScreen::sgr(0x0B, TextScreen::Palette::Eight), "\x1b[0;1;36;40m");
}

// A terminal emulator fed with the screen's output, read back as PC cells.
class Emulator {
  public:
    // The VTermScreen belongs to the VTerm, so only the VTerm is freed.
    Emulator() : vt_(vterm_new(25, 80), vterm_free) {
        vterm_set_utf8(vt_.get(), 1);
        screen_ = vterm_obtain_screen(vt_.get());
        vterm_screen_reset(screen_, 1);
    }
    void feed(const std::string& bytes) {
        vterm_input_write(vt_.get(), bytes.data(), bytes.size());
    }
    Cell cell(int line, int column) {
        VTermScreenCell c;
        vterm_screen_get_cell(screen_, VTermPos{line - 1, column - 1}, &c);
        // A cell that was erased and never written holds no character and counts as the space the
        // model has there. A character outside the code page becomes "?".
        uint8_t character = c.chars[0] ? unicodeToCp437(c.chars[0]).value_or('?') : ' ';
        return Cell{character,
                    static_cast<uint8_t>(pc(c.fg) | (pc(c.bg) << 4) | (c.attrs.blink ? 0x80 : 0))};
    }

  private:
    static uint8_t pc(VTermColor colour) {
        constexpr std::array<uint8_t, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};
        if (!VTERM_COLOR_IS_INDEXED(&colour)) return 0xFF;  // a default colour: never ours
        // Swaps the red and blue bits back and keeps the bright bit: code 93 is index 11, whose
        // low part 3 becomes 6, giving 14.
        return static_cast<uint8_t>(kAnsiToPc[colour.indexed.idx & 7] | (colour.indexed.idx & 8));
    }
    std::unique_ptr<VTerm, decltype(&vterm_free)> vt_;
    VTermScreen* screen_ = nullptr;
};

TEST(TextScreen, TheTerminalShowsWhatTheModelHolds) {
    TextScreen screen;
    screen.clear();
    screen.write(2, 1, std::string(24, '\xDF'), 0x74);
    // Begins two cells before the end of the bar, so already written cells are overwritten in
    // another colour.
    screen.write(2, 23, " Title \xB3 caf\x82 ", 0x4F);
    screen.write(3, 75, "wrapped text", 0x9A);  // blinking, over the line's end
    // The start column moves by 3 on each line, from 5 to 65, so a scroll that is off by one line
    // shows up.
    for (int line = 5; line <= 25; ++line)
        screen.write(line, 3 * line - 10, "row " + std::to_string(line), 0x0E);
    screen.write(25, 5, "<Press any key>");
    screen.setLineAttribute(25, 0x00);
    screen.write(25, 1, "ROW", 0x07);
    screen.scrollUp(5, 25, 0x00);
    screen.write(25, 1, std::string(80, '\xCD'), 0x0B);  // scrolls the whole screen
    screen.scrollUp(5, 25, 0x0F);
    screen.write(24, 1, "summary", 0x0B);
    screen.finish(25, 1);

    Emulator terminal;
    // All the output is fed in one go, so the comparison is with the final state. The reset sent
    // by finish changes no cell already drawn.
    terminal.feed(screen.takeOutput());
    for (int line = 1; line <= 25; ++line)
        for (int column = 1; column <= 80; ++column) {
            Cell expected = screen.at(line, column);
            Cell shown = terminal.cell(line, column);
            ASSERT_EQ(shown.character, expected.character) << line << "," << column;
            ASSERT_EQ(shown.attribute, expected.attribute) << line << "," << column;
        }
}

}  // namespace
}  // namespace meridock
