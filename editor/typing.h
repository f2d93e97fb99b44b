#pragma once
#include <cstdint>

#include "editor/editor.h"

namespace meridock::qe {

// Typing goes straight onto the screen; the text buffer catches up when the
// window is stored.

// A character key: overwrite typing with word wrap, or insert typing.
void typeCharacter(Editor& editor, uint8_t character);
// Ins: insert mode on (with a gap at the cursor) or off (the gap stays).
void toggleInsert(Editor& editor);
// Del: the character at the cursor goes, the rest of the row moves left.
void deleteCharacter(Editor& editor);
// A space at the cursor; the row from the cursor moves one column right and
// column 80 is lost.
void openGap(Editor& editor);

}  // namespace meridock::qe
