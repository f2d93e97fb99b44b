#include "main/run_program.h"

#include <string>

#include "office/data_files.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/services.h"

namespace meridock {

namespace {
constexpr size_t kNameLength = 20;
constexpr TextStyle kPromptStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kNameStyle = brightStyle(colour::kYellow, colour::kRed);
}  // namespace

void runProgramByName(MainState& state) {
    Screen& screen = state.services.screen;
    Programs& programs = state.services.programs;
    screen.clearScreen();
    screen.display(Position{4, 15}, "Give name of program to run and hit ENTER", kPromptStyle);
    std::string name(kNameLength, ' ');
    screen.accept(Position{4, 58}, name, kNameStyle);
    if (isBlank(name)) return;

    closeDataFiles(state);
    programs.setCommandLine(trimRight(name));
    programs.runCommandLine();
    state.textFileName = "MERIDOCK.CFG";
    openDataFiles(state);
}

}  // namespace meridock
