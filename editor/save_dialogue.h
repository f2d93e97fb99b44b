#pragma once
#include "editor/editor.h"

namespace meridock::qe {

// The save dialogue under the quit box: the name prompt, the refusal of an
// empty name, of a name that reaches one of the system's own files and of
// another existing file, the backup of the loaded letter and the writing.
// True when the letter was written; false when it could not be (the user was
// told, and the text is still in the editor).
bool saveLetter(Editor& editor);

}  // namespace meridock::qe
