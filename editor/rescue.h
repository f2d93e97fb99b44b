#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "editor/text_buffer.h"

namespace meridock {
class Settings;
}

namespace meridock::qe {

// A letter's text kept when the editor is stopped (the terminal closed, the
// program told to end) before it was saved. The rescued copy stands beside
// the letter under the letter's name and ".RESCUE" (".RESCUE2" to
// ".RESCUE9" while earlier copies are still there), never over the letter or
// its backup, and is a letter file itself. Names are as the editor holds
// them: code page 437, padded with spaces.

// The first rescued copy of the letter that is there, if any.
std::optional<std::string> findRescue(std::string_view letterName, const Settings& settings);

// Writes the text as a rescued copy of the letter: over `taken` (the copy
// this call of the editor took up) when given, else under the first free
// name. The path written, or nothing when no copy could be written (the
// files already there are left as they were).
std::optional<std::filesystem::path> writeRescue(std::string_view letterName,
                                                 const TextBuffer& text,
                                                 const std::optional<std::string>& taken,
                                                 const Settings& settings);

}  // namespace meridock::qe
