#pragma once
#include "editor/editor.h"

namespace meridock::qe {

// The editor's key loop: one key at a time until the user leaves through the
// quit box (cancel, or a save).
void runKeyLoop(Editor& editor);

}  // namespace meridock::qe
