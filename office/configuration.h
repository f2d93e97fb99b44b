#pragma once
#include "office/main_state.h"

namespace meridock {

// The 14 default configuration lines (label, value at columns 17-41, help).
ConfigLines defaultConfigLines();

// Reads up to 14 lines of "MERIDOCK.CFG" (the text-line file name of the
// state): line k replaces configuration line k entirely, lines missing from
// the file keep what they hold, lines after the 14th are not read. False when
// the file cannot be opened (a first run); the lines are then untouched.
bool loadConfigFile(MainState& state);

// Writes the 14 lines to "MERIDOCK.CFG" (replacing it). A write that fails is
// reported on line 25 and waits for a key; the lines in memory stay as they
// are, so the values still serve for the rest of the run.
void writeConfigFile(MainState& state);

// The configuration screen: the 14 lines and a form over their values. ENTER
// shows the form again with the values as typed; ESC writes the file and
// returns. Every typed value is stored as it stands.
void runConfigurationScreen(MainState& state);

}  // namespace meridock
