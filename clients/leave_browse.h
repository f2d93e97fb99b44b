#pragma once
#include "clients/back_to.h"

namespace meridock {

struct MainState;

// Leaving the browse list with ESC, or with F1 (everyone asked for, which
// holds for the rest of the list's visit): the tag list when at least one
// client is tagged (its print runs are for the tagged clients, whatever F1
// said), otherwise the General Print Options menu when everyone was asked
// for, else the main menu. Gives where the flow goes on.
BackTo leaveBrowseList(MainState& state, bool everyone);

}  // namespace meridock
