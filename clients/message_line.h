#pragma once
#include <string_view>

#include "services/keys.h"

namespace meridock {

class Screen;

// Ending-key wait: an invisible one-character field at line 25, column 80 is
// accepted. True when the input ended with ESC; ENTER and the function keys
// give false. Other characters typed meanwhile go into the invisible field
// and do not end the wait.
bool endingKeyIsEsc(Screen& screen);

// Message and key: line 25 cleared, the text (cut or filled to 60 characters)
// at line 25, column 18 in bright white on black, the ending-key wait, line 25
// cleared again. True when the answer was ESC.
bool messageAndKey(Screen& screen, std::string_view text);

// One whole key read with the cursor parked at line 25, column 80 (the
// invisible field shown, display only).
PcKey readParkedKey(Screen& screen);

}  // namespace meridock
