#include "main/letter_editing.h"

#include <string>

#include "main/data_files.h"
#include "services/key_wait.h"
#include "main/main_state.h"
#include "services/fixed_text.h"
#include "services/services.h"
#include "services/text_file.h"

namespace meridock {

namespace {

constexpr size_t kNameLength = 12;
constexpr std::string_view kHandOffFile = "WHATLTR.FLE";

constexpr std::string_view kPromptLine24 =
    "        Key letter filename.  Choose from list above or give \"new\" name.";
constexpr std::string_view kPromptLine25 =
    "        FileName=                    Hit ENTER when done. ESC to ignore.";
constexpr std::string_view kRefusal = "Cannot edit this special MERIDOCK file. Hit ENTER now!";

constexpr TextStyle kPromptStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kArrowStyle = style(colour::kWhite, colour::kBlue, true, true);
constexpr TextStyle kNameStyle = brightStyle(colour::kWhite, colour::kRed);
constexpr TextStyle kRefusalStyle = brightStyle(colour::kWhite, colour::kBlue);

constexpr std::string_view kSpecialFiles[] = {"SCRNCTRL", "LETTER.INF"};

// One line: the 12-character name and 68 spaces.
void writeHandOff(MainState& state) {
    state.textFileName = kHandOffFile;
    TextFile file(80);
    if (file.openOutput(state.textFileName).ok()) {
        file.write(padRight(state.letterFileName, 80));
        file.close();
    }
    state.textFileName = "MERIDOCK.CFG";
}

}  // namespace

bool isSpecialFile(std::string_view upperName) {
    for (std::string_view special : kSpecialFiles)
        if (upperName == padRight(special, kNameLength)) return true;
    return false;
}

bool askLetterFileName(Screen& screen, std::string_view promptLine24, std::string& name) {
    name.assign(kNameLength, ' ');
    screen.ringBell();
    screen.display(Position{24, 1}, padRight(promptLine24, 80) + padRight(kPromptLine25, 80),
                   kPromptStyle);
    screen.display(Position{25, 5}, "==>", kArrowStyle);
    screen.accept(Position{25, 19}, name, kNameStyle);
    if (screen.keyStatus().isEsc() || isBlank(name)) return false;
    name = upperAscii(name);
    return true;
}

void showSpecialFileRefusal(Screen& screen) {
    screen.eraseLine(Position{24, 1});
    screen.eraseLine(Position{25, 1});
    screen.display(Position{24, 13}, kRefusal, kRefusalStyle);
}

void editLetter(MainState& state) {
    Screen& screen = state.services.screen;
    Programs& programs = state.services.programs;
    for (;;) {
        screen.clearScreen();
        programs.setCommandLine("TINTLIST");
        programs.runCommandLine();
        if (!askLetterFileName(screen, kPromptLine24, state.letterFileName)) return;
        if (!isSpecialFile(state.letterFileName)) break;
        showSpecialFileRefusal(screen);
        readParkedKey(screen);
    }
    writeHandOff(state);
    callModuleWithDataFilesClosed(state, "QEWP");
}

}  // namespace meridock
