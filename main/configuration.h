#pragma once
#include "main/main_state.h"

namespace meridock {

// The 14 default configuration lines (label, value at columns 17-41, help).
ConfigLines defaultConfigLines();
// Writes the 14 lines to "MERIDOCK.CFG" (replacing it). The result is not tested.
void writeConfigFile(MainState& state);

}  // namespace meridock
