#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "services/screen/screen.h"
#include "services/screen/style.h"

namespace meridock::qe {

// The editor works on screen cells directly: it writes characters with their
// attribute bytes and reads characters back from the screen.

constexpr uint8_t kFullBlock = 219;  // the margin marker; read back as a space

// Characters and one attribute from line, column (1-based) on.
void paint(Screen& screen, int line, int column, std::string_view text, uint8_t attribute);
// Only the attributes of count cells.
void paintAttribute(Screen& screen, int line, int column, int count, uint8_t attribute);
// The same with the attribute byte of a named style.
void paint(Screen& screen, int line, int column, std::string_view text, const TextStyle& style);
void paintAttribute(Screen& screen, int line, int column, int count, const TextStyle& style);
// Only the attributes, one byte a cell.
void writeAttributes(Screen& screen, int line, int column, std::string_view attributes);
// Only the characters; the cells keep their attributes.
void writeCharacters(Screen& screen, int line, int column, std::string_view text);
// count characters from line, column on, full blocks turned into spaces.
std::string readCharacters(const Screen& screen, int line, int column = 1, int count = 80);

}  // namespace meridock::qe
