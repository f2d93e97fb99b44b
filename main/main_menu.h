#pragma once

namespace meridock {

struct MainState;

// The main menu loop: paints the menu ("OPENING"), resets the per-visit state
// and dispatches one key at a time until "X" has ended the program.
void runMainMenu(MainState& state);

}  // namespace meridock
