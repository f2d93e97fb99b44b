#include "editor/quit_box.h"

#include <array>
#include <string_view>

#include "editor/colour_file.h"
#include "editor/editor_screen.h"
#include "editor/save_dialogue.h"
#include "editor/screen_cells.h"
#include "services/screen/keys.h"

namespace meridock::qe {

namespace {

constexpr int kBoxLine = 4;
constexpr int kBoxColumn = 25;
constexpr TextStyle kBoxStyle = brightStyle(colour::kWhite, colour::kBlue);

struct BoxRow {
    std::string_view text;
    TextStyle style;
};
constexpr std::array<BoxRow, 8> kQuitBox{{
    {"\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
     kBoxStyle},
    {"\xBA  Answer the question please! \xBA", kBoxStyle},
    {"\xBA                              \xBA", kBoxStyle},
    {"\xBA  C = Cancel all work. Quit   \xBA", kBoxStyle},
    {"\xBA  R = Return to the editor    \xBA", kBoxStyle},
    {"\xBA  S = Save the work           \xBA", kBoxStyle},
    {"\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
     kBoxStyle},
    {"  < >  <===Answer               ", brightStyle(colour::kYellow, colour::kBlack)},
}};
constexpr bool allRowsAre(size_t width) {
    for (const BoxRow& row : kQuitBox)
        if (row.text.size() != width) return false;
    return true;
}
static_assert(allRowsAre(32));

// The answer letters stand out in their own colours.
struct AnswerLetter {
    int line;
    char letter;
    TextStyle style;
};
constexpr int kAnswerColumn = 28;
constexpr std::array<AnswerLetter, 3> kAnswerLetters{{
    {7, 'C', brightStyle(colour::kWhite, colour::kRed)},
    {8, 'R', style(colour::kBlack, colour::kCyan)},
    {9, 'S', style(colour::kBlack, colour::kGreen)},
}};

constexpr int kAnswerLine = 11;  // the cursor waits between "<" and ">"

void showQuitBox(Screen& screen) {
    screen.clearScreen();
    for (size_t row = 0; row < kQuitBox.size(); ++row)
        paint(screen, kBoxLine + static_cast<int>(row), kBoxColumn, kQuitBox[row].text,
              kQuitBox[row].style);
    for (const AnswerLetter& answer : kAnswerLetters)
        paintAttribute(screen, answer.line, kAnswerColumn, 1, answer.style);
    screen.setCursor({kAnswerLine, kAnswerColumn});
}

// The answer in capitals; every other key is passed over.
char readAnswer(Screen& screen) {
    for (;;) {
        PcKey pressed = screen.readPcKey();
        if (pressed.extended()) continue;
        char answer = static_cast<char>(pressed.code & ~0x20);
        if (answer == 'C' || answer == 'R' || answer == 'S') return answer;
    }
}

void backToEditing(Editor& editor, CursorPosition cursor) {
    editor.cursor = cursor;
    editor.screen.clearScreen();
    fullRedraw(editor);
}

}  // namespace

bool quitEditor(Editor& editor) {
    storeWindow(editor);
    CursorPosition cursor = editor.cursor;
    showQuitBox(editor.screen);
    switch (readAnswer(editor.screen)) {
        case 'R': backToEditing(editor, cursor); return false;
        case 'S':
            if (!saveLetter(editor)) {
                editor.titleLine = buildTitleLine(editor.letterName);
                backToEditing(editor, cursor);
                return false;
            }
            break;
        default: break;
    }
    leaveEditor(editor);
    return true;
}

}  // namespace meridock::qe
