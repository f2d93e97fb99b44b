/*
 * Turns key presses into changes of the editor's state. Each pass settles the cursor, opens a
 * pending gap, shows cursor and status, and then reads one key and acts on it. The movement
 * actions may leave the cursor just outside the window, and the next pass brings it back in and
 * scrolls if needed. Actions that change the top line or redraw here store the window first, since
 * the redraw takes its lines from the text buffer.
 */
#include "editor/key_loop.h"

#include <algorithm>

#include "editor/editor_screen.h"
#include "editor/help_screen.h"
#include "editor/key_table.h"
#include "editor/line_commands.h"
#include "editor/margin_ruler.h"
#include "editor/printing.h"
#include "editor/quit_box.h"
#include "editor/reformat.h"
#include "editor/screen_cells.h"
#include "editor/typing.h"

namespace meridock::qe {

namespace {

// The cursor never rests right of the margin or outside the window: past the
// margin it goes to the next row, and rows beyond the window scroll it.
void settleCursor(Editor& editor) {
    // This comes before the row checks because it can push the row out of the window: with margin
    // 70, column 71 of row 22 becomes column 1 of row 23, which then scrolls.
    if (editor.cursor.column > editor.margin) {
        editor.cursor.column = 1;
        ++editor.cursor.row;
    }
    if (editor.cursor.row < 1) {
        // The store must use the old top line, or the window would go into the wrong text lines.
        storeWindow(editor);
        editor.topLine = std::max(1, editor.topLine - 1);
        fullRedraw(editor);
        editor.cursor.row = 1;
    }
    if (editor.cursor.row > kWindowRows) {
        storeWindow(editor);
        // At kMaxTopLine the window stays where it is and the cursor returns to the last row.
        editor.topLine = std::min(kMaxTopLine, editor.topLine + 1);
        fullRedraw(editor);
        editor.cursor.row = kWindowRows;
    }
}

void moveLeft(Editor& editor) {
    if (--editor.cursor.column >= 1) return;
    editor.cursor.column = editor.margin;
    --editor.cursor.row;
}

void moveRight(Editor& editor) {
    if (editor.cursor.column == editor.margin) {
        editor.cursor.column = 1;
        ++editor.cursor.row;
    } else {
        ++editor.cursor.column;
    }
}

void moveToEnd(Editor& editor) {
    std::string row = readWindowRow(editor, editor.cursor.row);
    // Text reaches the margin, so there is no free column after it to go to.
    if (row[editor.margin - 1] != ' ') {
        editor.cursor.column = editor.margin;
        return;
    }
    size_t last = row.find_last_not_of(' ', editor.margin - 1);
    // The index counts from 0 and the column from 1, hence + 2 for the cell after the character:
    // "Dear" ends at index 3 and gives column 5. On a row blank up to the margin the cursor stays.
    if (last != std::string::npos) editor.cursor.column = static_cast<int>(last) + 2;
}

void pageUp(Editor& editor) {
    storeWindow(editor);
    // The cursor moves to row 1 only if the first page was already showing; otherwise it keeps its
    // row.
    if (editor.topLine == 1) editor.cursor.row = 1;
    editor.topLine = std::max(1, editor.topLine - kWindowRows);
    fullRedraw(editor);
}

void pageDown(Editor& editor) {
    storeWindow(editor);
    editor.topLine = std::min(kMaxTopLine, editor.topLine + kWindowRows);
    fullRedraw(editor);
}

void nextColours(Editor& editor) {
    storeWindow(editor);
    // Schemes count from 1 to 11: 5 becomes 6, and 11 % 11 + 1 gives 1.
    editor.colour = editor.colour % kColourSchemes + 1;
    fullRedraw(editor);
}

void toggleWordWrap(Editor& editor) {
    storeWindow(editor);
    editor.wordWrap = !editor.wordWrap;
    fullRedraw(editor);
}

// Acts on one key; false when the user has left the editor.
bool act(Editor& editor, PcKey pressed) {
    Action action = actionFor(pressed);
    // The flag is cleared before the action runs. Plain keys such as ENTER and Backspace leave it
    // alone, as do Del and ALT+C.
    if (pressed.extended() && action != Action::DeleteCharacter && action != Action::NextColours)
        editor.gapConsumed = false;
    switch (action) {
        // quitEditor returns true when the user leaves, which is false for the loop.
        case Action::Quit: return !quitEditor(editor);
        case Action::NextRow:
            editor.cursor.column = 1;
            ++editor.cursor.row;
            break;
        case Action::Left: moveLeft(editor); break;
        case Action::Right: moveRight(editor); break;
        // Extended keys missing from the key table arrive here too, so F2 moves the cursor up.
        case Action::Up: --editor.cursor.row; break;
        case Action::Down: ++editor.cursor.row; break;
        case Action::Home: editor.cursor = {1, 1}; break;
        case Action::End: moveToEnd(editor); break;
        case Action::PageUp: pageUp(editor); break;
        case Action::PageDown: pageDown(editor); break;
        case Action::ToggleInsert: toggleInsert(editor); break;
        case Action::DeleteCharacter: deleteCharacter(editor); break;
        case Action::Help: showHelp(editor); break;
        case Action::NextColours: nextColours(editor); break;
        case Action::ToggleWordWrap: toggleWordWrap(editor); break;
        case Action::InsertLine: insertLineCommand(editor); break;
        case Action::DeleteLine: deleteLineCommand(editor); break;
        case Action::AddressHeading: addressHeadingCommand(editor); break;
        case Action::Reformat: reformatCommand(editor); break;
        case Action::Margin: marginCommand(editor); break;
        case Action::Print: printCommand(editor); break;
        case Action::Type: typeCharacter(editor, pressed.code); break;
    }
    return true;
}

}  // namespace

void runKeyLoop(Editor& editor) {
    do {
        settleCursor(editor);
        // The gap waits until the cursor is settled, so that openGap finds it inside the window
        // and the margin. The request is dropped if insert mode has gone off meanwhile.
        if (editor.gapPending) {
            editor.gapPending = false;
            if (editor.insertMode) openGap(editor);
        }
        placeCursor(editor);
        writeStatus(editor);
    } while (act(editor, editor.screen.readPcKey()));
}

}  // namespace meridock::qe
