#pragma once
#include "editor/editor.h"
#include "services/screen/screen.h"

namespace meridock::qe {

// The help program "QEHELP", built into the system: one screen listing every
// key of the editor.
void paintHelpScreen(Screen& screen);

// F1: stores the window, runs "QEHELP", waits for a key with the cursor at
// line 25, column 40, and redraws.
void showHelp(Editor& editor);

}  // namespace meridock::qe
