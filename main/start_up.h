#pragma once
#include <string>
#include <string_view>

namespace meridock {

struct MainState;

// Start-up up to the main menu: initial values, the configuration (or the
// first run: notice, read-me, advisory, configuration screen) and the opening
// step. False when the program has to stop at the index-problem screen.
bool startUp(MainState& state);

// The opening step: when the open-files flag is still "0", sets it, opens the
// client and memo files for update (the index-problem screen and false when
// the client file cannot be opened), removes a blank-name first client, takes
// today's date and clears the screen. With the flag at "1" nothing happens.
bool openingStep(MainState& state);

// The letter date from the system date YYMMDD: "920101" when the month is
// not "01" to "12".
std::string letterDate(std::string_view systemDate);

}  // namespace meridock
