#pragma once

namespace meridock {

struct MainState;

// Start-up up to the main menu: initial values, the configuration (or the
// first run: notice, read-me, advisory, configuration screen) and the opening
// step. False when the program has to stop at the index-problem screen.
bool startUp(MainState& state);

// The opening step: when the data files are not open yet, opens the client
// and memo files for update (the index-problem screen and false when they
// cannot be opened), removes a blank-name first client and clears the
// screen. With the files open nothing happens.
bool openingStep(MainState& state);

}  // namespace meridock
