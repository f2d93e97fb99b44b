#include "main/letter_editing.h"

#include <string>

#include "clients/letter_file_prompt.h"
#include "clients/message_line.h"
#include "office/data_files.h"
#include "office/hand_off.h"
#include "office/main_state.h"
#include "services/screen/key_wait.h"
#include "services/services.h"

namespace meridock {

namespace {

constexpr std::string_view kPromptLine24 =
    "        Key letter filename.  Choose from list above or give \"new\" name.";
constexpr std::string_view kHandOffFailed = "WHATLTR.FLE could not be written. Hit ENTER now!";

}  // namespace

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
    // Without the hand-off the editor would not know the letter.
    if (!writeHandOff(state.letterFileName, state.services.settings)) {
        messageAndKey(screen, kHandOffFailed);
        return;
    }
    state.returnCode = callModuleWithDataFilesClosed(programs, state.files, "QEWP");
}

}  // namespace meridock
