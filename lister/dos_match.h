#pragma once
#include <string_view>

namespace meridock {

// Whether a file name matches a DOS wildcard pattern, letters compared without
// regard to case. "*" stands for any run of characters, "?" for one character
// other than "." or for nothing where the name's part before a "." (or the
// name) has ended, as the PC pads names with blanks. A "." in the pattern also
// matches the end of a name, so "*.*" takes names without a dot too and
// "README." takes README.
bool matchesDosPattern(std::string_view name, std::string_view pattern);

}  // namespace meridock
