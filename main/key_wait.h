#pragma once
#include "services/form.h"
#include "services/keys.h"

namespace meridock {

class Screen;

// The ending-key wait: an invisible one-character field at line 25, column 80
// is accepted; the key status tells ENTER from ESC and the function keys.
KeyStatus waitForEndingKey(Screen& screen);

// Waiting for any key (the main menu, "hit a key" notices): parks the cursor
// on the invisible field at line 25, column 80 and reads one whole key without
// echo (both halves of an extended key).
PcKey readOneKey(Screen& screen);

}  // namespace meridock
