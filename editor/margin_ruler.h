#pragma once
#include "editor/editor.h"

namespace meridock::qe {

// ALT+M: a ruler over the window; Left and Right move the selection, ENTER
// makes it the right margin.
void marginCommand(Editor& editor);

}  // namespace meridock::qe
