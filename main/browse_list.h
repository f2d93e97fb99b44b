#pragma once
#include <string_view>

namespace meridock {

struct MainState;

// The browse list, entered from the main menu with "R" (after the tag table
// was emptied). Returns when the flow goes back to the main menu.
void openBrowseList(MainState& state);

}  // namespace meridock
