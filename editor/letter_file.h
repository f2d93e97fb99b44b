#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "editor/text_buffer.h"

namespace meridock {
class Settings;
}

namespace meridock::qe {

// The editor's files are text-line files read through a record area of 100
// characters: the hand-off file, the letter, its backup and C:\QE.CFG.
constexpr size_t kRecordLength = 100;
constexpr size_t kNameLength = 20;  // a letter file name as the editor holds it

enum class LoadResult { Loaded, NotOpened, TooWide, TooLong };

// Reads the letter into the cleared buffer. A line with anything but spaces
// after column 80 is TooWide (tested before the length), a 309th line TooLong;
// either leaves the buffer blank.
LoadResult loadLetter(std::string_view name, TextBuffer& text, const Settings& settings);

// Writes lines 1 to the last non-blank line (an all-blank text gives an
// empty file). False when the file could not be created or written.
bool writeLetter(std::string_view name, const TextBuffer& text, const Settings& settings);

// Whether a file of that name opens for input.
bool fileOpens(std::string_view name, const Settings& settings);

// The backup name: the name's stem (before the first space or ".") and
// ".BAK", 20 characters; nothing when the stem is longer than 11.
std::optional<std::string> backupNameFor(std::string_view name);

// Puts the letter's present version under its backup name, replacing an
// older backup, without a shell (the letter's name never reaches a command
// line); the letter stays under its own name until the new version replaces
// it, so another session never finds it missing. True when the previous
// version now stands under the backup name.
bool makeBackup(std::string_view name, const Settings& settings);

}  // namespace meridock::qe
