#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace meridock {

// Code page 437 <-> Unicode. Bytes 0x01-0x1F and 0x7F map to the PC's glyphs
// (smileys, arrows, the house) for display; byte 0 is shown as a space.
char32_t cp437ToUnicode(uint8_t byte);
// The CP437 byte for a code point, if the code page has it.
std::optional<uint8_t> unicodeToCp437(char32_t codePoint);

// Whole texts. For text on disk, control bytes (below 0x20, and 0x7F) stay as
// they are in both directions; for the screen they become the PC glyphs.
std::string cp437ToUtf8(std::string_view cp437, bool controlsAsGlyphs = false);
// UTF-8 to CP437. When the text is not valid UTF-8 it is taken as CP437 bytes
// as they stand (old files still load). A code point the code page lacks
// becomes '?'.
std::string utf8ToCp437(std::string_view utf8);

// Appends the UTF-8 encoding of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace meridock
