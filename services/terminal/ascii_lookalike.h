#pragma once
#include <cstdint>

namespace meridock {

// A plain ASCII character that looks like the code page 437 character, for a
// terminal that cannot show UTF-8: lines and corners become '-', '|', '=' and
// '+', shades and blocks '.', ':' and '#', accented letters their base letter,
// the PC's symbols the nearest sign. Printable ASCII stays as it is.
char asciiLookalike(uint8_t cp437);

}  // namespace meridock
