#pragma once
#include <string_view>

#include "services/screen/key_wait.h"

namespace meridock {

class Screen;

// Message and key: line 25 cleared, the text (cut or filled to 60 characters)
// at line 25, column 18 in bright white on black, the ending-key wait, line 25
// cleared again. True when the answer was ESC.
bool messageAndKey(Screen& screen, std::string_view text);

}  // namespace meridock
