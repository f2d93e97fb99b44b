#include "editor/typing.h"

#include "editor/editor_screen.h"
#include "editor/screen_cells.h"

namespace meridock::qe {

namespace {

// Where word wrap may cut a line.
bool isWrapBreak(char c) { return c == ' ' || c == ',' || c == '.' || c == ';' || c == ':'; }

void putAtCursor(Editor& editor, uint8_t character) {
    placeCursor(editor);
    editor.screen.putChar(character);
    ++editor.cursor.column;
}

void passMargin(Editor& editor) {
    if (editor.cursor.column <= editor.margin) return;
    editor.cursor.column = 1;
    ++editor.cursor.row;
}

// When the last character landed in the margin column and the cursor went on
// to column 1 of the next row, the word that crosses the margin comes down
// with it before the new character is typed.
void carryCutWord(Editor& editor, uint8_t character) {
    if (!editor.wordWrap || editor.insertMode) return;
    // When the window has moved up one line since, the typed character's row
    // is one row higher; a row that left the window is not read back.
    int referenceRow = editor.wrapReference.row;
    if (editor.topLine == editor.topLineAtTyping + 1 && editor.cursor.column == 1 &&
        editor.cursor.row == referenceRow)
        --referenceRow;
    if (editor.wrapReference.column != editor.margin || editor.cursor.column != 1 ||
        editor.cursor.row != referenceRow + 1 || referenceRow < 1)
        return;

    std::string upper = readWindowRow(editor, referenceRow);
    if (isWrapBreak(upper[editor.margin - 1])) return;
    int cut = editor.margin - 1;  // 1-based column of the break, 0 when none
    while (cut >= 1 && !isWrapBreak(upper[cut - 1])) --cut;
    if (cut == 0) return;

    std::string word = upper.substr(cut, editor.margin - cut);
    upper.replace(cut, word.size(), word.size(), ' ');
    std::string lower = word + static_cast<char>(character);
    lower.resize(TextBuffer::kWidth, ' ');
    writeWindowRow(editor, referenceRow, upper);
    writeWindowRow(editor, editor.cursor.row, lower);
    editor.cursor.column = static_cast<int>(word.size()) + 1;
}

void typeOverwrite(Editor& editor, uint8_t character) {
    carryCutWord(editor, character);
    putAtCursor(editor, character);
    editor.wrapReference = {editor.cursor.row, editor.cursor.column - 1};
    editor.topLineAtTyping = editor.topLine;
    passMargin(editor);
}

void typeInsert(Editor& editor, uint8_t character) {
    if (editor.gapConsumed) {
        editor.gapConsumed = false;
        writeInsertMarker(editor);
        openGap(editor);
        return;
    }
    putAtCursor(editor, character);
    passMargin(editor);
    editor.gapPending = true;
}

}  // namespace

void typeCharacter(Editor& editor, uint8_t character) {
    if (editor.insertMode)
        typeInsert(editor, character);
    else
        typeOverwrite(editor, character);
}

void openGap(Editor& editor) {
    std::string row = readWindowRow(editor, editor.cursor.row);
    row.insert(static_cast<size_t>(editor.cursor.column - 1), 1, ' ');
    row.pop_back();
    writeWindowRow(editor, editor.cursor.row, row);
}

void toggleInsert(Editor& editor) {
    editor.insertMode = !editor.insertMode;
    writeInsertMarker(editor);
    if (editor.insertMode) openGap(editor);
}

void deleteCharacter(Editor& editor) {
    std::string row = readWindowRow(editor, editor.cursor.row);
    row.erase(static_cast<size_t>(editor.cursor.column - 1), 1);
    row.push_back(' ');
    writeWindowRow(editor, editor.cursor.row, row);
    editor.gapConsumed = true;
}

}  // namespace meridock::qe
