#include "editor/screen_cells.h"

#include <algorithm>
#include <span>

namespace meridock::qe {

namespace {
int cellNumber(int line, int column) { return (line - 1) * kScreenColumns + column; }

std::span<const uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
}  // namespace

void paint(Screen& screen, int line, int column, std::string_view text, uint8_t attribute) {
    writeCharacters(screen, line, column, text);
    paintAttribute(screen, line, column, static_cast<int>(text.size()), attribute);
}

void paintAttribute(Screen& screen, int line, int column, int count, uint8_t attribute) {
    writeAttributes(screen, line, column,
                    std::string(static_cast<size_t>(count), static_cast<char>(attribute)));
}

void paint(Screen& screen, int line, int column, std::string_view text, const TextStyle& style) {
    paint(screen, line, column, text, attributeOf(style));
}

void paintAttribute(Screen& screen, int line, int column, int count, const TextStyle& style) {
    paintAttribute(screen, line, column, count, attributeOf(style));
}

void writeAttributes(Screen& screen, int line, int column, std::string_view attributes) {
    screen.writeCells(Screen::CellPart::Attributes, static_cast<int>(attributes.size()),
                      cellNumber(line, column), bytes(attributes));
}

void writeCharacters(Screen& screen, int line, int column, std::string_view text) {
    screen.writeCells(Screen::CellPart::Characters, static_cast<int>(text.size()),
                      cellNumber(line, column), bytes(text));
}

std::string readCharacters(const Screen& screen, int line, int column, int count) {
    std::string text(static_cast<size_t>(count), ' ');
    screen.readCells(Screen::CellPart::Characters, count, cellNumber(line, column),
                     {reinterpret_cast<uint8_t*>(text.data()), text.size()});
    std::replace(text.begin(), text.end(), static_cast<char>(kFullBlock), ' ');
    return text;
}

}  // namespace meridock::qe
