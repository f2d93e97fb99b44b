#pragma once
#include <array>
#include <cstdint>

#include "services/screen/position.h"

namespace meridock {

// One cell: a code page 437 byte and a PC attribute byte.
struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
    friend constexpr bool operator==(Cell, Cell) = default;
};

// The 25 x 80 cells and the cursor: the truth of what the screen shows.
// Backends only display it; tests assert on it.
struct ScreenModel {
    std::array<Cell, kScreenCells> cells{};
    Position cursor;  // 1-based, as everywhere on the screen
    bool cursorVisible = true;

    Cell& at(int line, int column) { return cells[(line - 1) * kScreenColumns + (column - 1)]; }
    const Cell& at(int line, int column) const {
        return cells[(line - 1) * kScreenColumns + (column - 1)];
    }
};

}  // namespace meridock
