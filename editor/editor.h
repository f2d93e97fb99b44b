#pragma once
#include <optional>
#include <string>

#include "editor/letter_file.h"
#include "editor/text_buffer.h"
#include "services/services.h"

namespace meridock::qe {

constexpr int kWindowRows = 22;  // screen lines 2-23
constexpr int kFirstWindowLine = 2;
constexpr int kMaxTopLine = TextBuffer::kLines - kWindowRows + 1;  // 287
constexpr int kColourSchemes = 11;
constexpr int kNoSavedColour = 0;  // matches no colour number: the file is written at the exit

struct CursorPosition {
    int row = 1;
    int column = 1;
};

// One call of the editor: everything it holds from the hand-off to the exit.
struct Editor {
    explicit Editor(Services& services)
        : screen(services.screen), programs(services.programs), settings(services.settings) {}

    Screen& screen;
    Programs& programs;
    const Settings& settings;

    // Text and files
    TextBuffer text;
    TextBuffer work;  // where line commands build the new text
    std::string letterName = std::string(kNameLength, ' ');
    bool newLetter = false;  // the letter file did not open at start
    TextBuffer loadedText;   // the text as it was when editing began
    // The rescued copy whose text this call took up; removed once saved.
    std::optional<std::string> rescueTaken;
    std::string dateText;
    std::string titleLine;

    // Colours
    int colour = kColourSchemes;
    int savedColour = kNoSavedColour;

    // Window and cursor: text line topLine shows on screen line 2; the cursor
    // is at window row 1-22, column 1-80.
    int topLine = 1;
    CursorPosition cursor;
    int margin = TextBuffer::kWidth;
    bool wordWrap = true;
    bool insertMode = false;
    bool gapConsumed = false;  // Del took the insert gap away
    bool gapPending = false;   // insert typing moved on: open the gap where the cursor lands
    // The row and column of the last character typed in overwrite mode.
    CursorPosition wrapReference{0, 0};
    int topLineAtTyping = 1;  // the top line when that character was typed
    std::string windowCopy = std::string(kWindowRows * TextBuffer::kWidth, ' ');
    // The window on the screen is the working copy of its text lines (from
    // fullRedraw on); after storeWindow a box or a screen may cover it.
    bool windowHoldsText = false;

    int cursorLine() const { return topLine + cursor.row - 1; }
};

}  // namespace meridock::qe
