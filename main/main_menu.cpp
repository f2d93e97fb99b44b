#include "main/main_menu.h"

#include "clients/client_form.h"
#include "clients/browse_list.h"
#include "main/closing.h"
#include "office/configuration.h"
#include "office/data_files.h"
#include "services/screen/key_wait.h"
#include "main/letter_editing.h"
#include "office/main_state.h"
#include "main/run_program.h"
#include "main/start_up.h"
#include "services/screen/keys.h"
#include "services/services.h"

namespace meridock {

namespace {

enum class AfterChoice { ShowMenu, EndProgram };

AfterChoice chooseExit(MainState& state) {
    endProgram(state);
    return AfterChoice::EndProgram;
}

// Back from a module or a program that ran with the data files closed: the
// program goes on only with its files open again.
AfterChoice afterTheFilesWereClosed(MainState& state) {
    if (reopenDataFiles(state.services.screen, state.files)) return AfterChoice::ShowMenu;
    return chooseExit(state);
}

AfterChoice chooseCatalog(MainState& state) {
    state.services.screen.clearScreen();
    state.returnCode = callModuleWithDataFilesClosed(state.services.programs, state.files, "RN");
    return afterTheFilesWereClosed(state);
}

AfterChoice chooseLetterEditing(MainState& state) {
    editLetter(state);
    return afterTheFilesWereClosed(state);
}

AfterChoice chooseConfiguration(MainState& state) {
    runConfigurationScreen(state.services.screen, state.config, state.services.settings);
    openingStep(state);  // the data files are open already: straight back
    return AfterChoice::ShowMenu;
}

AfterChoice chooseIndividual(MainState& state) {
    addClients(state, ClientKind::Individual);
    return AfterChoice::ShowMenu;
}

AfterChoice chooseCompany(MainState& state) {
    addClients(state, ClientKind::Company);
    return AfterChoice::ShowMenu;
}

AfterChoice chooseBrowseList(MainState& state) {
    openBrowseList(state);
    return AfterChoice::ShowMenu;
}

AfterChoice chooseRunProgram(MainState& state) {
    runProgramByName(state);
    return afterTheFilesWereClosed(state);
}

// The dispatch table. Letters are matched in capitals; every other key,
// extended keys included, is ignored. The menu picture names these keys.
struct MenuChoice {
    PcKey key;
    AfterChoice (*action)(MainState&);
};
constexpr MenuChoice kChoices[] = {
    {key::plain('S'), chooseCatalog},        // the catalog
    {key::plain('W'), chooseLetterEditing},  // a letter in the editor
    {key::plain('X'), chooseExit},
    {key::plain('A'), chooseConfiguration},
    {key::plain('I'), chooseIndividual},
    {key::plain('C'), chooseCompany},
    {key::plain('R'), chooseBrowseList},
    {key::altFunction(10), chooseRunProgram},  // ALT+F10: a program by name
};

const MenuChoice* choiceFor(PcKey pressed) {
    if (pressed.code >= 'a' && pressed.code <= 'z') pressed.code -= 'a' - 'A';
    for (const MenuChoice& choice : kChoices)
        if (choice.key == pressed) return &choice;
    return nullptr;
}

}  // namespace

void runMainMenu(MainState& state) {
    Screen& screen = state.services.screen;
    Programs& programs = state.services.programs;
    for (;;) {
        // The files could not be opened again after the dialer and the agent
        // gave up: the program ends rather than work on without them.
        if (!state.files.isOpen()) {
            endProgram(state);
            return;
        }
        programs.setCommandLine("OPENING");
        programs.runCommandLine();
        state.session.reset();
        const MenuChoice* choice = nullptr;
        while (choice == nullptr) choice = choiceFor(readParkedKey(screen));
        if (choice->action(state) == AfterChoice::EndProgram) return;
    }
}

}  // namespace meridock
