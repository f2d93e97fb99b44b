#pragma once
#include "editor/editor.h"

namespace meridock::qe {

// C:\QE.CFG carries the colour number from one call of the editor to the
// next: one line, "COLOR IS: " and two digits.

// Sets the colour number and the saved colour number from the file. Without
// a readable value the colour number is 11 and nothing counts as saved, so
// that the file is written at the exit.
void readColourFile(Editor& editor);

// The exit sequence: the colour number written when it changed, the screen
// cleared.
void leaveEditor(Editor& editor);

}  // namespace meridock::qe
