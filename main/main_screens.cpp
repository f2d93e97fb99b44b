/*
 * Paints the fixed main menu and registers it as the built-in program "OPENING". paintMainMenu
 * lays the picture down row by row through paintLine, which converts the text to code page 437 and
 * picks a colour for each cell, and then shows the highlighted words again on top in their own
 * styles. That order matters, because paintLine writes a full row and would wipe a highlight
 * placed there earlier. Nothing here waits for a key or keeps state between calls.
 */
#include "main/main_screens.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/base/cp437.h"
#include "services/services.h"

namespace meridock {

namespace {

// The main menu, lines 1 to 24 from column 1 (UTF-8 here, code page 437 on
// the screen). Line 25 stays free for the key field at column 80.
constexpr std::string_view kPicture[] = {
    "",
    " ╔════════════════════════════════════════════════════════════════════════════╗",
    " ║                           M  E  R  I  D  O  C  K                           ║",
    " ║              Client and Prospect Manager for Insurance Agents              ║",
    " ╠════════════════════════════════════════════════════════════════════════════╣",
    " ║                                                                            ║",
    " ║      CLIENTS                                 LETTERS                       ║",
    " ║      ───────────────────────────             ───────────────────────────   ║",
    " ║       I   Add an individual                   W   Write or edit a letter   ║",
    " ║                                                                            ║",
    " ║       C   Add a company                       S   Select a ready-made      ║",
    " ║                                                   letter from the catalog  ║",
    " ║       R   Review the client list                                           ║",
    " ║           change, tag and delete clients;    SYSTEM                        ║",
    " ║           print letters, labels and the      ───────────────────────────   ║",
    " ║           client report                       A   Configuration            ║",
    " ║                                                                            ║",
    " ║                                         ALT+F10   Run another program      ║",
    " ║                                                                            ║",
    " ║                                               X   Exit MERIDOCK            ║",
    " ║                                                                            ║",
    " ╚════════════════════════════════════════════════════════════════════════════╝",
    "",
    "             Press the key of your choice (small letters work too)",
};

// The menu test checks three of these styles as raw attribute bytes: 0x1F for the texts, 0x1B for
// the frame and 0x4F for the keys. A change of colour here has to be made there too.
constexpr TextStyle kTextStyle = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kFrameStyle = brightStyle(colour::kCyan, colour::kBlue);
constexpr TextStyle kTitleStyle = brightStyle(colour::kYellow, colour::kBlue);
constexpr TextStyle kKeyStyle = brightStyle(colour::kWhite, colour::kRed);

// Texts shown again in their own colours, found on their line of the picture.
struct Highlight {
    // Counted from 1 and used unchecked as kPicture[line - 1], so it must stay within 1 to 24.
    int line;
    std::string_view text;
    TextStyle style;
};
// The blanks around a key are part of the match and are painted too, so " I " gives a red patch
// three cells wide.
constexpr Highlight kHighlights[] = {
    {3, "M  E  R  I  D  O  C  K", kTitleStyle},
    {7, "CLIENTS", kTitleStyle},
    {7, "LETTERS", kTitleStyle},
    {14, "SYSTEM", kTitleStyle},
    {9, " I ", kKeyStyle},
    {11, " C ", kKeyStyle},
    {13, " R ", kKeyStyle},
    {9, " W ", kKeyStyle},
    {11, " S ", kKeyStyle},
    {16, " A ", kKeyStyle},
    {18, " ALT+F10 ", kKeyStyle},
    {20, " X ", kKeyStyle},
    {24, "Press the key of your choice", kTitleStyle},
};

// Code page 437 box-drawing characters take the frame colour.
bool isFrameCharacter(uint8_t c) { return c >= 0xB3 && c <= 0xDA; }

void paintLine(Screen& screen, int line, std::string_view utf8) {
    std::string text = utf8ToCp437(utf8);
    // Pads or cuts to exactly one row, so the loop below can read every column and old text to the
    // right is overwritten.
    text.resize(kScreenColumns, ' ');
    std::array<uint8_t, kScreenColumns> attributes;
    const uint8_t textAttribute = attributeOf(kTextStyle);
    const uint8_t frameAttribute = attributeOf(kFrameStyle);
    for (int c = 0; c < kScreenColumns; ++c)
        attributes[c] =
            isFrameCharacter(static_cast<uint8_t>(text[c])) ? frameAttribute : textAttribute;
    screen.display(Position{line, 1}, text, kTextStyle);
    // Must follow display, which puts kTextStyle on the whole row; this call then replaces the
    // attributes alone and leaves the characters as they are.
    screen.writeCells(Screen::CellPart::Attributes, kScreenColumns, Position{line, 1}.cell() + 1,
                      attributes);
}

}  // namespace

void paintMainMenu(Screen& screen) {
    screen.clearScreen();
    int line = 1;
    for (std::string_view text : kPicture) paintLine(screen, line++, text);
    for (; line <= kScreenLines; ++line) paintLine(screen, line, "");
    for (const Highlight& h : kHighlights) {
        const std::string text = utf8ToCp437(kPicture[h.line - 1]);
        const size_t column = text.find(h.text);
        // A highlight whose wording no longer matches its line is skipped silently and keeps the
        // plain text colour.
        if (column != std::string::npos)
            screen.display(Position{h.line, static_cast<int>(column) + 1}, h.text, h.style);
    }
}

void registerMainScreens(Programs& programs) {
    programs.registerBuiltIn("OPENING", [](Services& services) -> uint8_t {
        paintMainMenu(services.screen);
        return 0;
    });
}

}  // namespace meridock
