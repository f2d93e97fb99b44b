/*
 * Paints the editor's screen from the text buffer and takes the window back into it. A full redraw
 * copies 22 text lines to the screen and keeps the same characters as the window copy; edits then
 * live on the screen until storeWindow compares it with that copy and updates the buffer. Callers
 * must therefore store the window before they change the top line or redraw, or those edits are
 * lost.
 */
#include "editor/editor_screen.h"

#include <cstdio>

#include "editor/screen_cells.h"
#include "services/base/fixed_text.h"

namespace meridock::qe {

namespace {

// The literals are split after \xB3 because a hex escape swallows the hex digits that follow it:
// joined to the next piece, the D of "D=Del.Ln." would become part of the escape.
constexpr std::string_view kKeyLine =
    "ALT+C=Color\xB3"
    "D=Del.Ln.\xB3"
    "I=Ins.Ln.\xB3"
    "M=Margin\xB3"
    "O=Address\xB3"
    "P=Print\xB3"
    "R=Reformat\xB3"
    "W=WordWrap";
static_assert(kKeyLine.size() == kScreenColumns);

constexpr std::string_view kInsertMarker = "INSERT";
constexpr int kMarkerWidth = 6;
// The status text is 18 characters long, 6 + 2 + 5 + 1 + 4, and so fills columns 63 to 80.
constexpr int kStatusColumn = 63;

struct TitlePiece {
    std::string_view text;
    int doubleLinesAfter;
};
// 7 + 29 + 8 + 16 = 60 columns, which leaves 20 for the name.
constexpr std::array<TitlePiece, 2> kTitlePieces{{{"F1=HELP", 29}, {"ESC=Quit", 16}}};

std::string doubleLine(int count) { return std::string(static_cast<size_t>(count), kDoubleLine); }

// Puts the margin marker on the cell of one screen line in the column after
// the margin: the margin-column attribute, or in the block scheme a full
// block on a blank cell and reverse video on a character.
void markMarginCell(Editor& editor, int line) {
    // With margin 80 the marker would fall in column 81, outside the line.
    if (editor.margin >= TextBuffer::kWidth) return;
    const ColourScheme& scheme = schemeOf(editor);
    int column = editor.margin + 1;
    if (!scheme.blockMarker) {
        paintAttribute(editor.screen, line, column, 1, scheme.marginColumn);
    } else if (readCharacters(editor.screen, line, column, 1) == " ") {
        // A block reads back as a space, so a cell marked before comes through here again.
        // Painting the style too removes the reverse video left by a character that has since
        // gone.
        paint(editor.screen, line, column, std::string(1, static_cast<char>(kFullBlock)),
              scheme.window);
    } else {
        paintAttribute(editor.screen, line, column, 1, scheme.marginColumn);
    }
}

}  // namespace

std::string buildTitleLine(std::string_view letterName) {
    std::string line;
    for (const TitlePiece& piece : kTitlePieces) {
        line += piece.text;
        line += doubleLine(piece.doubleLinesAfter);
    }
    // The name ends at its first space or after kNameLength characters. Without a space, find
    // gives npos and the minimum picks kNameLength, so the fill below cannot go negative.
    std::string_view name = letterName.substr(0, std::min(letterName.find(' '), kNameLength));
    line += doubleLine(static_cast<int>(kNameLength - name.size()));
    line += name;
    return line;
}

void fullRedraw(Editor& editor) {
    const ColourScheme& scheme = schemeOf(editor);
    std::string characters = doubleLine(kScreenColumns);
    std::string attributes(kScreenColumns, static_cast<char>(attributeOf(scheme.border)));
    characters += editor.text.lines(editor.topLine, kWindowRows);
    attributes.append(kWindowRows * kScreenColumns, static_cast<char>(attributeOf(scheme.window)));
    characters += padRight(editor.titleLine, kScreenColumns);
    attributes.append(kScreenColumns, static_cast<char>(attributeOf(scheme.border)));
    characters += kKeyLine;
    attributes.append(kScreenColumns, static_cast<char>(attributeOf(scheme.keyLine)));
    writeCharacters(editor.screen, 1, 1, characters);
    writeAttributes(editor.screen, 1, 1, attributes);
    // The markers come after the two writes above, which cover the whole window.
    for (int row = 1; row <= kWindowRows; ++row) markMarginCell(editor, row + 1);
    editor.windowCopy = editor.text.lines(editor.topLine, kWindowRows);
    editor.windowHoldsText = true;
    writeInsertMarker(editor);
    writeStatus(editor);
}

void storeWindow(Editor& editor) {
    std::string window = readCharacters(editor.screen, kFirstWindowLine, 1,
                                        kWindowRows * TextBuffer::kWidth);
    editor.windowHoldsText = false;
    // Margin blocks do not count as a change, because they read as spaces here and the copy was
    // taken from the text without them.
    if (window == editor.windowCopy) return;
    editor.text.setLines(editor.topLine, window);
    editor.windowCopy = std::move(window);
}

void writeInsertMarker(Editor& editor) {
    if (editor.insertMode)
        paint(editor.screen, 1, 1, kInsertMarker, kInsertStyle);
    else
        paint(editor.screen, 1, 1, doubleLine(kMarkerWidth), schemeOf(editor).border);
}

void writeStatus(Editor& editor) {
    char status[32];
    std::snprintf(status, sizeof status, "%s%c%cL-%03d C-%02d", editor.wordWrap ? "WW=ON " : "WW=OFF",
                  kDoubleLine, kDoubleLine, editor.cursorLine(), editor.cursor.column);
    paint(editor.screen, 1, kStatusColumn, status, schemeOf(editor).border);
}

void placeCursor(Editor& editor) {
    editor.screen.setCursor({editor.cursor.row + 1, editor.cursor.column});
}

std::string readWindowRow(const Editor& editor, int row) {
    return readCharacters(editor.screen, row + 1);
}

void writeWindowRow(Editor& editor, int row, std::string_view characters) {
    writeCharacters(editor.screen, row + 1, 1, characters);
    // The new characters have overwritten the marker's cell, and whether it needs a block or
    // reverse video depends on what is there now.
    markMarginCell(editor, row + 1);
}

}  // namespace meridock::qe
