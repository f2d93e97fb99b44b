#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace meridock::qe {

// The editor's screen: line 1 (insert marker and status text), the window on
// lines 2-23, the title line 24 and the key line 25. The window is the working
// copy of 22 text lines; the text buffer catches up when the window is stored.

struct ColourScheme {
    uint8_t border;        // lines 1 and 24
    uint8_t window;        // lines 2-23
    uint8_t marginColumn;  // the column after the right margin
    uint8_t keyLine;       // line 25
    bool blockMarker;      // blank margin cells show a full block, others reverse video
};

constexpr std::array<ColourScheme, kColourSchemes> kSchemes{{
    {0x4E, 0x1F, 0x4F, 0x30, false},  // 01
    {0x4F, 0x1E, 0x4F, 0x30, false},  // 02
    {0x1E, 0x4F, 0x1F, 0x30, false},  // 03
    {0x1F, 0x4E, 0x1F, 0x30, false},  // 04
    {0x2E, 0x5F, 0x2F, 0x30, false},  // 05
    {0x2F, 0x5E, 0x2F, 0x30, false},  // 06
    {0x4E, 0x6F, 0x4F, 0x30, false},  // 07
    {0x4F, 0x6E, 0x4F, 0x30, false},  // 08
    {0x1E, 0x24, 0x1F, 0x30, false},  // 09
    {0x1F, 0x2F, 0x1F, 0x30, false},  // 10
    {0x70, 0x07, 0x70, 0x07, true},   // 11
}};

inline const ColourScheme& schemeOf(const Editor& editor) { return kSchemes[editor.colour - 1]; }

constexpr uint8_t kInsertAttribute = 0xBE;  // blinking yellow on cyan
constexpr char kDoubleLine = '\xCD';

// "F1=HELP", the double line and "ESC=Quit", then the name right-aligned so
// that it ends in column 80.
std::string buildTitleLine(std::string_view letterName);

// Border, line 1, title line, key line and the window from the top line in
// the current colours, then the margin marker; takes the window copy.
void fullRedraw(Editor& editor);
// Reads the window back; only when it differs from the window copy it goes
// into text lines topLine to topLine + 21.
void storeWindow(Editor& editor);

// Line 1: "INSERT" or the double line in columns 1-6, the status text in 63-80.
void writeInsertMarker(Editor& editor);
void writeStatus(Editor& editor);
void placeCursor(Editor& editor);

// A window row (1-22) as characters, blocks read as spaces.
std::string readWindowRow(const Editor& editor, int row);
// Writes a whole window row's characters and puts the margin marker back.
void writeWindowRow(Editor& editor, int row, std::string_view characters);

}  // namespace meridock::qe
