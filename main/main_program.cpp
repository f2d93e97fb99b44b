/*
 * Builds the run's state and enters the menu only if start-up succeeds.
 */
#include "main/main_program.h"

#include "main/main_menu.h"
#include "office/main_state.h"
#include "main/start_up.h"

namespace meridock {

int runMainProgram(Services& services) {
    MainState state(services);
    if (startUp(state)) runMainMenu(state);
    return state.returnCode;
}

}  // namespace meridock
