#include "editor/save_dialogue.h"

#include "services/files/text_file.h"
#include "services/files/system_files.h"

#include <algorithm>
#include <string_view>

#include "editor/screen_cells.h"
#include "services/screen/keys.h"
#include "services/base/fixed_text.h"

namespace meridock::qe {

namespace {

constexpr int kPromptLine = 14;
constexpr int kNameColumn = 39;
constexpr TextStyle kNameStyle = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kMessageStyle = brightStyle(colour::kYellow, colour::kBlack);
constexpr int kMessageLine = 18;
constexpr int kMessageColumn = 13;

struct PromptText {
    int line;
    int column;
    std::string_view text;
    TextStyle style;
};
constexpr PromptText kPrompt[] = {
    {kPromptLine, 18, "File will be called: ", brightStyle(colour::kWhite, colour::kGreen)},
    {16, 21, "Leave as is or change, then hit ENTER", kMessageStyle},
};

constexpr std::string_view kFileExists = "FILE ALREADY EXISTS.....HIT ENTER TO TRY ANOTHER NAME";
constexpr std::string_view kNoName = "THE FILE NEEDS A NAME.....HIT ENTER TO TRY AGAIN";
constexpr std::string_view kSystemFile = "THAT NAME BELONGS TO A MERIDOCK FILE.....HIT ENTER TO TRY AGAIN";
constexpr std::string_view kNotWritten =
    "FILE COULD NOT BE WRITTEN.....HIT ENTER TO GO BACK TO THE LETTER";

void showMessageAndWait(Editor& editor, std::string_view message) {
    paint(editor.screen, kMessageLine, kMessageColumn, message, kMessageStyle);
    editor.screen.readPcKey();
    editor.screen.eraseLine(Position{kMessageLine, 1});
}

// Shows the prompt with the letter file name and lets the user edit it on
// the screen; ENTER takes columns 39-58 of line 14 as the new name.
void askForName(Editor& editor) {
    Screen& screen = editor.screen;
    for (const PromptText& text : kPrompt)
        paint(screen, text.line, text.column, text.text, text.style);
    paint(screen, kPromptLine, kNameColumn, editor.letterName, kNameStyle);
    int column = kNameColumn;
    for (;;) {
        screen.setCursor({kPromptLine, column});
        PcKey pressed = screen.readPcKey();
        if (pressed == key::plain(key::kEnter)) break;
        if (!pressed.extended()) {
            paint(screen, kPromptLine, column, std::string(1, static_cast<char>(pressed.code)),
                  kNameStyle);
            column = std::min(column + 1, kScreenColumns);
        } else if (pressed.scan == key::kRight) {
            column = std::min(column + 1, kScreenColumns);
        } else if (pressed.scan == key::kLeft) {
            column = std::max(column - 1, 1);
        } else if (pressed.scan == key::kDel) {
            size_t place = static_cast<size_t>(column - kNameColumn);
            if (column < kNameColumn || place >= kNameLength) continue;
            std::string name = readCharacters(screen, kPromptLine, kNameColumn, kNameLength);
            name.erase(place, 1);
            name.push_back(' ');
            editor.letterName = name;
            paint(screen, kPromptLine, kNameColumn, name, kNameStyle);
        }
    }
    editor.letterName = readCharacters(screen, kPromptLine, kNameColumn, kNameLength);
}

}  // namespace

bool saveLetter(Editor& editor) {
    const std::string startingName = editor.letterName;
    for (;;) {
        askForName(editor);
        if (isBlank(editor.letterName)) {
            showMessageAndWait(editor, kNoName);
            continue;
        }
        // Refused before anything else: even the letter's own name, when W
        // opened the client file, would make a backup of it.
        if (namesSystemFile(editor.letterName, editor.settings)) {
            showMessageAndWait(editor, kSystemFile);
            continue;
        }
        if (editor.letterName != startingName) {
            if (fileOpens(editor.letterName, editor.settings)) {
                showMessageAndWait(editor, kFileExists);
                continue;
            }
        } else if (!editor.newLetter) {
            makeBackup(editor.letterName, editor.settings);
        }
        bool written = writeLetter(editor.letterName, editor.text, editor.settings);
        // Whatever stands under the name now is not the version loaded at
        // start: a second try must not turn it into the backup.
        editor.newLetter = true;
        if (written) {
            // Its text is in the letter now; a copy left behind would be
            // offered again the next time.
            if (editor.rescueTaken) {
                FileStatus removed = TextFile::deleteFile(*editor.rescueTaken, editor.settings);
                if (removed.ok()) editor.rescueTaken.reset();
            }
            return true;
        }
        showMessageAndWait(editor, kNotWritten);
        return false;
    }
}

}  // namespace meridock::qe
