#pragma once
#include <string_view>

namespace meridock {

constexpr int kScreenLines = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenLines * kScreenColumns;

// A screen position, line 1-25 and column 1-80.
struct Position {
    int line = 1;
    int column = 1;

    // Linear cell number 0..1999 (may lie outside the screen for bad input).
    constexpr int cell() const { return (line - 1) * kScreenColumns + (column - 1); }
    friend constexpr bool operator==(Position, Position) = default;
};

// The position of linear cell number 0..1999.
constexpr Position positionOfCell(int cell) {
    return {cell / kScreenColumns + 1, cell % kScreenColumns + 1};
}

// Positions as the modules hold them: four digits "LLCC" or six digits "LLLCCC".
// Anything else gives line 1, column 1.
Position parsePosition(std::string_view digits);

}  // namespace meridock
