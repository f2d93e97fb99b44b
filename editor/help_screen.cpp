/*
 * Shows the list of keys and brings the letter back afterwards. The work is split in two:
 * paintHelpScreen draws a fixed table on whatever screen it is given and returns at once, while
 * showHelp, on the editor's side, stores the window, runs the help program by name, waits for the
 * key and redraws. The letter survives the cleared screen because its lines are in the text buffer
 * by then.
 */
#include "editor/help_screen.h"

#include <array>
#include <string_view>

#include "editor/editor_screen.h"
#include "editor/screen_cells.h"

namespace meridock::qe {

namespace {

struct HelpKey {
    std::string_view keys;
    std::string_view words;
};
constexpr std::array<HelpKey, 19> kHelpKeys{{
    {"ESC=Quit", "Answer: C = Cancel all work. Quit  R = Return  S = Save"},
    {"ENTER", "Cursor to column 1 of the next line"},
    {"BACKSPACE, \x1B", "Cursor one column left; nothing is deleted"},
    {"TAB, \x1A", "Cursor one column right"},
    {"\x18, \x19", "Cursor one line up or down; the window scrolls"},
    {"HOME", "Cursor to the top line of the window, column 1"},
    {"END", "Cursor just right of the last character before the margin"},
    {"PgUp, PgDn", "22 lines back or on"},
    {"INS", "INSERT on or off: the text right of the cursor moves along"},
    {"DEL", "Delete the character at the cursor"},
    {"F1=HELP", "This screen"},
    {"ALT+C=Color", "The next of the 11 colour schemes"},
    {"ALT+W=WordWrap", "WW=ON or WW=OFF: a word crossing the margin moves down"},
    {"ALT+I=Ins.Ln.", "Insert a blank line at the cursor"},
    {"ALT+D=Del.Ln.", "Delete the cursor's line"},
    {"ALT+O=Address", "Date, name, address, \"Dear\" and \"Sincerely,\" around the text"},
    {"ALT+R=Reformat", "Reformat the paragraph from the cursor line to the margin"},
    {"ALT+M=Margin", "Put cursor at new margin.......then hit ENTER"},
    {"ALT+P=Print", "PRINTER SETTINGS, then hit F10 when printer is ready."},
}};
constexpr std::string_view kLimits =
    "A letter holds up to 308 lines of 80 characters; a paragraph up to 22 lines.";
constexpr int kLimitsLine = 23;
constexpr int kFirstKeyLine = 3;
constexpr int kKeysColumn = 3;
// The keys have columns 3 to 19, 17 characters at most, and the words 20 to 80, 61 at most; the
// longest entry now has 60.
constexpr int kWordsColumn = 20;
constexpr TextStyle kKeysStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kWordsStyle = style(colour::kWhite, colour::kBlack);

constexpr std::string_view kTitle =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD  QE  -  THE KEYS  "
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";
static_assert(kTitle.size() == kScreenColumns);
constexpr TextStyle kTitleStyle = style(colour::kBlack, colour::kWhite);

// The editor waits for the key with the cursor at line 25, column 40.
constexpr std::string_view kFooter = "Hit any key to return to the letter:";
constexpr int kFooterLine = 25;
// The text is 36 characters long and starts in column 40 - 1 - 36 = 3. It ends in column 38, with
// one blank before the waiting cursor.
constexpr int kFooterColumn = 40 - 1 - static_cast<int>(kFooter.size());
constexpr TextStyle kFooterStyle = brightStyle(colour::kYellow, colour::kBlack);
constexpr int kWaitColumn = 40;

}  // namespace

void paintHelpScreen(Screen& screen) {
    screen.clearScreen();
    paint(screen, 1, 1, kTitle, kTitleStyle);
    int line = kFirstKeyLine;
    for (const HelpKey& help : kHelpKeys) {
        paint(screen, line, kKeysColumn, help.keys, kKeysStyle);
        paint(screen, line, kWordsColumn, help.words, kWordsStyle);
        ++line;
    }
    paint(screen, kLimitsLine, kKeysColumn, kLimits, kWordsStyle);
    paint(screen, kFooterLine, kFooterColumn, kFooter, kFooterStyle);
}

void showHelp(Editor& editor) {
    // This must come before the screen is cleared, because edits since the last store exist on the
    // screen alone.
    storeWindow(editor);
    editor.screen.clearScreen();
    editor.programs.setCommandLine("QEHELP");
    editor.programs.runCommandLine();
    editor.screen.setCursor({kFooterLine, kWaitColumn});
    // The key is read and dropped, so it does not act on the letter as well.
    editor.screen.readPcKey();
    editor.screen.clearScreen();
    // The top line and the cursor fields are untouched, so the same 22 lines return, and the key
    // loop puts the cursor back on its next pass.
    fullRedraw(editor);
}

}  // namespace meridock::qe
