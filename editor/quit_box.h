#pragma once
#include "editor/editor.h"

namespace meridock::qe {

// ESC: stores the window and asks "C" (cancel all work), "R" (return to the
// editor) or "S" (save the work). True when the user has left the editor
// (the exit sequence has run); false when editing goes on, redrawn.
bool quitEditor(Editor& editor);

}  // namespace meridock::qe
