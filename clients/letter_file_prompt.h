#pragma once
#include <string>
#include <string_view>

namespace meridock {

class Screen;

// Whether the name (12 characters, in capitals) is one of the system's own
// files that the letter editor must not open.
bool isSpecialFile(std::string_view upperName);

// The letter file prompt under the directory listing (letter editing and the
// letter run): the bell, prompt line 24 as given and the "FileName=" line 25,
// "==>" and the 12-character name accepted at line 25, column 19, starting
// empty. False on ESC or a blank name; otherwise the name is in capitals.
bool askLetterFileName(Screen& screen, std::string_view promptLine24, std::string& name);

// Lines 24 and 25 cleared and "Cannot edit this special MERIDOCK file. Hit
// ENTER now!" at line 24; the caller waits for the key.
void showSpecialFileRefusal(Screen& screen);

}  // namespace meridock
