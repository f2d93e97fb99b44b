#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace meridock {

class Settings;

// The hand-off file (kHandOffFileName) tells the letter editor which letter to
// open: one line, the 12-character name of the letter file. The main program
// (W) and the catalog write it; the editor takes it.

// Writes the hand-off line naming the letter file, in place of an earlier
// one. False when it could not be written; an earlier hand-off is then
// removed as well, so that the editor never opens a letter not asked for.
bool writeHandOff(std::string_view letterFileName, const Settings& settings);

// Removes an earlier hand-off file, if there is one (one that cannot be
// removed is replaced by the next one written).
void removeHandOff(const Settings& settings);

// The name in characters 1-12 of the first line, the file then removed.
// Nothing (and the file left alone) when it cannot be opened or is empty.
std::optional<std::string> takeHandOff(const Settings& settings);

}  // namespace meridock
