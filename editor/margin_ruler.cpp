/*
 * Lets the user choose the right margin by moving a block along a ruler drawn over rows 5 to 7 of
 * the screen. The window is stored before the ruler covers it, and a full redraw afterwards brings
 * the text back. The key loop works on its own copy of the margin, which reaches the editor only
 * on Enter.
 */
#include "editor/margin_ruler.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "editor/editor_screen.h"
#include "editor/screen_cells.h"
#include "services/screen/keys.h"

namespace meridock::qe {

namespace {

constexpr TextStyle kRulerStyle = brightStyle(colour::kWhite, colour::kGreen);
constexpr TextStyle kSelectionStyle = brightStyle(colour::kWhite, colour::kMagenta);
constexpr int kRulerLine = 5;
constexpr int kSelectionLine = 6;
constexpr int kPromptLine = 7;

// Dashes with the tens 0 to 8 in columns 1, 11, 20, 30, 40, 50, 60, 70, 79.
constexpr std::array<char, kScreenColumns> kRuler = [] {
    std::array<char, kScreenColumns> ruler{};
    ruler.fill('\xC4');
    // Columns count from 1, so each is reduced by one to index the array.
    constexpr std::array<int, 9> kDigitColumns{1, 11, 20, 30, 40, 50, 60, 70, 79};
    for (size_t digit = 0; digit < kDigitColumns.size(); ++digit)
        ruler[kDigitColumns[digit] - 1] = static_cast<char>('0' + digit);
    ruler[kScreenColumns - 1] = ' ';
    return ruler;
}();

constexpr std::string_view kPromptText = "Put cursor at new margin.......then hit ENTER";
constexpr std::string_view kPromptBar = "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0";
// 17 + 45 + 17 characters and one closing space fill the 80 columns.
static_assert(kPromptBar.size() * 2 + kPromptText.size() + 1 == kScreenColumns);

// Writing the whole row also erases the block at its former place. The column must be from 1 to
// 80, as it indexes the string.
void showSelection(Screen& screen, int column) {
    std::string line(kScreenColumns, ' ');
    line[column - 1] = static_cast<char>(kFullBlock);
    writeCharacters(screen, kSelectionLine, 1, line);
    screen.setCursor({kSelectionLine, column});
}

}  // namespace

void marginCommand(Editor& editor) {
    storeWindow(editor);
    Screen& screen = editor.screen;
    std::string prompt = std::string(kPromptBar) + std::string(kPromptText) +
                         std::string(kPromptBar) + " ";
    paint(screen, kRulerLine, 1, std::string_view(kRuler.data(), kRuler.size()), kRulerStyle);
    paint(screen, kSelectionLine, 1, std::string(kScreenColumns, ' '), kRulerStyle);
    paint(screen, kPromptLine, 1, prompt, kRulerStyle);
    // The colours of this row are set once here; later moves write characters only.
    paintAttribute(screen, kSelectionLine, 1, kScreenColumns, kSelectionStyle);

    int selection = editor.margin;
    for (;;) {
        showSelection(screen, selection);
        PcKey pressed = screen.readPcKey();
        if (pressed == key::plain(key::kEnter)) break;
        // The selection stops at the edges: Right at 80 stays at 80, Left at 1 stays at 1. Other
        // keys just draw the same position again.
        if (pressed == key::extended(key::kRight)) selection = std::min(selection + 1, kScreenColumns);
        if (pressed == key::extended(key::kLeft)) selection = std::max(selection - 1, 1);
    }
    editor.margin = selection;
    fullRedraw(editor);
}

}  // namespace meridock::qe
