#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "services/screen/screen_model.h"

namespace meridock {

// The lister's own text screen: 25 x 80 cells written the way the PC's video
// writes them, kept as a model and mirrored to the terminal as ANSI sequences
// and UTF-8. The terminal's normal screen is used (no alternate screen), with
// autowrap off so that a cell in column 80 never scrolls by itself; the lines
// that scroll in are blanked by the terminal in the colour set just before.
class TextScreen {
  public:
    // Terminals that show 16 foregrounds with 90-97, or only 8 (bright = bold).
    enum class Palette { Sixteen, Eight };
    explicit TextScreen(Palette palette = Palette::Sixteen);

    // Spaces in light grey on black everywhere.
    void clear();
    // Text (code page 437) from a line and column in a colour, cell by cell.
    // After column 80 it goes on at column 1 of the next line; after column 80
    // of line 25 the whole screen scrolls up one line (the new line light grey
    // on black) and it goes on at line 25, column 1. The colour becomes the
    // current colour.
    void write(int line, int column, std::string_view text, uint8_t attribute);
    // The same in the current colour.
    void write(int line, int column, std::string_view text) {
        write(line, column, text, currentAttribute_);
    }
    // Every cell of the line takes the attribute; the characters stay.
    void setLineAttribute(int line, uint8_t attribute);
    // Lines first+1..last move up one line; line `last` becomes blank in the
    // attribute.
    void scrollUp(int firstLine, int lastLine, uint8_t blankAttribute);
    // Ends the output: the terminal cursor to the position, its colours and
    // autowrap back to normal.
    void finish(int line, int column);

    uint8_t currentAttribute() const { return currentAttribute_; }
    const Cell& at(int line, int column) const { return model_.at(line, column); }
    // The characters of a line (1-based), 80 of them.
    std::string lineText(int line) const;

    // The terminal output produced since the last call.
    std::string takeOutput();

    // The SGR sequence of a PC attribute.
    static std::string sgr(uint8_t attribute, Palette palette);

  private:
    void moveTerminalCursor(int line, int column);
    void setTerminalAttribute(uint8_t attribute);
    void put(int line, int column, uint8_t character, uint8_t attribute);

    Palette palette_;
    ScreenModel model_;
    uint8_t currentAttribute_ = 0x07;
    std::string output_;
    // Where the terminal's cursor and colours stand; 0 / -1 when not known.
    int terminalLine_ = 0;
    int terminalColumn_ = 0;
    int terminalAttribute_ = -1;
};

}  // namespace meridock
