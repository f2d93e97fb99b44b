#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace meridock {

// What the lister searches for, taken from its command-line argument (code
// page 437). Both "\" and "/" separate directories.
struct SearchPattern {
    std::string text;       // the whole pattern, as the path line shows it
    std::string directory;  // drive and directories: where to search ("" for here)
    std::string names;      // the last part, the names to match ("*.*")
    char drive = 0;         // the drive letter in capitals for the free space, 0 for the current
};

// No argument gives "*.*". An argument with an extension is the pattern as it
// stands; one with a name but no extension names a subdirectory, whose "*.*"
// is listed; one with neither (a drive, or a path ending in a separator) lists
// "*.*" there. The separator added is the last one the argument used, the
// lister's own "\" when it used none.
SearchPattern searchPattern(std::optional<std::string_view> argument);

}  // namespace meridock
