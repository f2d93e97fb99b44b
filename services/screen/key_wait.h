#pragma once
#include "services/screen/form.h"
#include "services/screen/keys.h"

namespace meridock {

class Screen;

// The two ways the modules wait for the user, both on the invisible
// one-character field at line 25, column 80 (black on black: the cursor parks
// there and nothing visible is drawn).

// The ending-key wait: the field is accepted; the key status tells ENTER from
// ESC and the function keys. Other characters typed meanwhile go into the
// invisible field and do not end the wait.
KeyStatus waitForEndingKey(Screen& screen);

// One whole key read without echo (both halves of an extended key), with the
// field shown (display only) so that the cursor is parked.
PcKey readParkedKey(Screen& screen);

}  // namespace meridock
