#include "main/run_program.h"

#include <string>
#include <string_view>
#include <vector>

#include "office/data_files.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/base/office_file_names.h"
#include "services/screen/key_wait.h"
#include "services/services.h"

namespace meridock {

namespace {
constexpr size_t kNameLength = 20;
constexpr TextStyle kPromptStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kNameStyle = brightStyle(colour::kYellow, colour::kRed);
constexpr TextStyle kReturnStyle = style(colour::kBlack, colour::kWhite);
constexpr std::string_view kReturnLine = " Hit any key to return to MERIDOCK. ";

// What the program left on the screen stays there until a key is pressed:
// the menu would paint over its output at once. When the output reaches the
// last line it moves up one line for the note, as a terminal scrolls.
void waitAfterTheProgram(Screen& screen) {
    constexpr int kLastLine = kScreenLines;
    std::string last = screen.lineText(kLastLine);
    if (!isBlank(last)) {
        constexpr int kMoved = kScreenCells - kScreenColumns;
        std::vector<uint8_t> cells(kMoved);
        for (Screen::CellPart part : {Screen::CellPart::Characters, Screen::CellPart::Attributes}) {
            screen.readCells(part, kMoved, kScreenColumns + 1, cells);
            screen.writeCells(part, kMoved, 1, cells);
        }
        screen.eraseLine(Position{kLastLine, 1});
    }
    screen.display(Position{kLastLine, 1}, kReturnLine, kReturnStyle);
    readParkedKey(screen);
}
}  // namespace

void runProgramByName(MainState& state) {
    Screen& screen = state.services.screen;
    Programs& programs = state.services.programs;
    screen.clearScreen();
    screen.display(Position{4, 15}, "Give name of program to run and hit ENTER", kPromptStyle);
    std::string name(kNameLength, ' ');
    screen.accept(Position{4, 58}, name, kNameStyle);
    if (isBlank(name)) return;

    state.files.close();
    programs.setCommandLine(trimRight(name));
    programs.runCommandLine();
    waitAfterTheProgram(screen);
    state.files.reopen();
}

}  // namespace meridock
