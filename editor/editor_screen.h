#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "services/screen/style.h"

namespace meridock::qe {

// The editor's screen: line 1 (insert marker and status text), the window on
// lines 2-23, the title line 24 and the key line 25. The window is the working
// copy of 22 text lines; the text buffer catches up when the window is stored.

struct ColourScheme {
    TextStyle border;        // lines 1 and 24
    TextStyle window;        // lines 2-23
    TextStyle marginColumn;  // the column after the right margin
    TextStyle keyLine;       // line 25
    bool blockMarker;      // blank margin cells show a full block, others reverse video
};

// The colours of the schemes, by what they show.
constexpr TextStyle kYellowOnRed = brightStyle(colour::kYellow, colour::kRed);
constexpr TextStyle kWhiteOnRed = brightStyle(colour::kWhite, colour::kRed);
constexpr TextStyle kYellowOnBlue = brightStyle(colour::kYellow, colour::kBlue);
constexpr TextStyle kWhiteOnBlue = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kYellowOnGreen = brightStyle(colour::kYellow, colour::kGreen);
constexpr TextStyle kWhiteOnGreen = brightStyle(colour::kWhite, colour::kGreen);
constexpr TextStyle kYellowOnMagenta = brightStyle(colour::kYellow, colour::kMagenta);
constexpr TextStyle kWhiteOnMagenta = brightStyle(colour::kWhite, colour::kMagenta);
constexpr TextStyle kYellowOnBrown = brightStyle(colour::kYellow, colour::kYellow);
constexpr TextStyle kWhiteOnBrown = brightStyle(colour::kWhite, colour::kYellow);
constexpr TextStyle kRedOnGreen = style(colour::kRed, colour::kGreen);
constexpr TextStyle kBlackOnCyan = style(colour::kBlack, colour::kCyan);
constexpr TextStyle kBlackOnGrey = style(colour::kBlack, colour::kWhite);
constexpr TextStyle kGreyOnBlack = style(colour::kWhite, colour::kBlack);

constexpr std::array<ColourScheme, kColourSchemes> kSchemes{{
    {kYellowOnRed, kWhiteOnBlue, kWhiteOnRed, kBlackOnCyan, false},        // 01
    {kWhiteOnRed, kYellowOnBlue, kWhiteOnRed, kBlackOnCyan, false},        // 02
    {kYellowOnBlue, kWhiteOnRed, kWhiteOnBlue, kBlackOnCyan, false},       // 03
    {kWhiteOnBlue, kYellowOnRed, kWhiteOnBlue, kBlackOnCyan, false},       // 04
    {kYellowOnGreen, kWhiteOnMagenta, kWhiteOnGreen, kBlackOnCyan, false}, // 05
    {kWhiteOnGreen, kYellowOnMagenta, kWhiteOnGreen, kBlackOnCyan, false}, // 06
    {kYellowOnRed, kWhiteOnBrown, kWhiteOnRed, kBlackOnCyan, false},       // 07
    {kWhiteOnRed, kYellowOnBrown, kWhiteOnRed, kBlackOnCyan, false},       // 08
    {kYellowOnBlue, kRedOnGreen, kWhiteOnBlue, kBlackOnCyan, false},       // 09
    {kWhiteOnBlue, kWhiteOnGreen, kWhiteOnBlue, kBlackOnCyan, false},      // 10
    {kBlackOnGrey, kGreyOnBlack, kBlackOnGrey, kGreyOnBlack, true},        // 11
}};

inline const ColourScheme& schemeOf(const Editor& editor) { return kSchemes[editor.colour - 1]; }

constexpr TextStyle kInsertStyle = style(colour::kYellow, colour::kCyan, true, true);  // blinking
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
