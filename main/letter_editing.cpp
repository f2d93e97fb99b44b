#include "main/letter_editing.h"

#include <string>

#include "clients/letter_file_prompt.h"
#include "office/data_files.h"
#include "services/base/office_file_names.h"
#include "services/screen/key_wait.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/services.h"
#include "services/files/text_file.h"

namespace meridock {

namespace {

constexpr std::string_view kPromptLine24 =
    "        Key letter filename.  Choose from list above or give \"new\" name.";

// One line: the 12-character name and 68 spaces.
void writeHandOff(std::string_view letterFileName) {
    TextFile file(80);
    if (file.openOutput(kHandOffFileName).ok()) {
        file.write(padRight(letterFileName, 80));
        file.close();
    }
}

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
    writeHandOff(state.letterFileName);
    state.returnCode = callModuleWithDataFilesClosed(programs, state.files, "QEWP");
}

}  // namespace meridock
