#pragma once
#include "clients/back_to.h"

namespace meridock {

struct MainState;

// Leaving the browse list with ESC, or with F1 after it set the everyone
// flag: the tag list when at least one client is tagged (its print runs are
// for the tagged clients, whatever the flag), otherwise the General Print
// Options menu when the flag is set, else the main menu. Gives where the
// flow goes on.
BackTo leaveBrowseList(MainState& state);

}  // namespace meridock
