/*
 * Paints the letter catalog's menu, list, preview and messages, and moves the highlight bars over
 * them. Fixed texts sit in constexpr tables that the draw helpers convert to code page 437 and
 * send to the screen; names and descriptions are padded to their field width first. A bar changes
 * only the colours of cells already drawn, so a screen has to be shown before its bar is set.
 * Nothing here remembers which row is highlighted: the caller keeps that and passes it in.
 */
#include "catalog/catalog_screens.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/letter_record.h"
#include "services/base/cp437.h"
#include "services/base/fixed_text.h"
#include "services/screen/screen.h"

namespace meridock {

namespace {

using namespace colour;

constexpr TextStyle kBoxStyle = brightStyle(kYellow, kBlue);
constexpr TextStyle kCategoryBarStyle = style(kBlack, kCyan);
constexpr TextStyle kPromptStyle = brightStyle(kYellow, kRed);
constexpr TextStyle kPromptKeyStyle = brightStyle(kWhite, kRed);
constexpr TextStyle kListTitleStyle = brightStyle(kWhite, kBlue);
constexpr TextStyle kListHeadingStyle = brightStyle(kWhite, kRed);
constexpr TextStyle kListLineStyle = brightStyle(kYellow, kBlack);
constexpr TextStyle kLetterBarStyle = brightStyle(kWhite, kGreen);
constexpr TextStyle kPreviewTitleStyle = brightStyle(kWhite, kGreen);
constexpr TextStyle kLetterTextStyle = brightStyle(kYellow, kBlack);
constexpr TextStyle kPreviewNoteStyle = brightStyle(kWhite, kRed);
constexpr TextStyle kPreviewKeysStyle = brightStyle(kWhite, kBlue);
constexpr TextStyle kNamingStyle = brightStyle(kWhite, kBlack);
constexpr TextStyle kNameStyle = brightStyle(kYellow, kRed);
constexpr TextStyle kProblemStyle = brightStyle(kWhite, kRed);
constexpr TextStyle kDefaultColours{};

// A text at a fixed place; the text is UTF-8 in the source and code page 437
// on the screen.
struct PlacedText {
    int line;
    int column;
    // A view, not a copy: the text has to outlive the PlacedText that refers to it.
    std::string_view text;
    TextStyle style;
};

void draw(Screen& screen, const PlacedText& placed) {
    screen.display(Position{placed.line, placed.column}, utf8ToCp437(placed.text), placed.style);
}

// Entries are drawn in table order, so a later entry lies on top of an earlier one where they
// overlap.
template <size_t N>
void draw(Screen& screen, const std::array<PlacedText, N>& table) {
    for (const PlacedText& placed : table) draw(screen, placed);
}

// The box around the categories; their rows (lines 8-15) go between the
// heading and the bottom line.
constexpr int kBoxColumn = 20;
constexpr std::array<PlacedText, 4> kBoxHeading{{
    {4, kBoxColumn, "╔══════════╦════════════════════════════╗", kBoxStyle},
    {5, kBoxColumn, "║ CATEGORY ║ DESCRIPTION                ║", kBoxStyle},
    {6, kBoxColumn, "║    #     ║                            ║", kBoxStyle},
    {7, kBoxColumn, "╠══════════╬════════════════════════════╣", kBoxStyle},
}};
constexpr PlacedText kBoxBottom{16, kBoxColumn, "╚══════════╩════════════════════════════╝",
                                kBoxStyle};
constexpr size_t kBoxNameWidth = 27;  // columns 33-59
// The bar starts with the name and is 19 columns wide (33-51), the length of the longest name, THE
// BUSINESS MARKET.
constexpr int kCategoryBarColumn = 33, kCategoryBarWidth = 19;

// "Highlight choice & hit ENTER.....ESC=Quit" with its two key names drawn
// again in white.
std::array<PlacedText, 3> choicePrompt(int line) {
    // The whole sentence must come first, or it would paint over the white key names. 23
    // characters stand before ENTER, hence column 20 + 23 = 43; 33 stand before ESC, hence 53.
    return {{
        {line, 20, "Highlight choice & hit ENTER.....ESC=Quit", kPromptStyle},
        {line, 43, "ENTER", kPromptKeyStyle},
        {line, 53, "ESC", kPromptKeyStyle},
    }};
}

constexpr std::array<PlacedText, 1> kListHeading{{
    {3, 19, "LTR #  DESCRIPTION                   ", kListHeadingStyle},
}};
constexpr int kLetterNumberColumn = 20, kLetterBarColumn = 26, kLetterBarWidth = 30;
static_assert(lastListLine(kCategories[6]) <= 24, "the longest list ends on line 24");

constexpr int kPreviewFirstLine = 3;
constexpr int kPreviewStopLine = 19;
constexpr std::array<PlacedText, 2> kPreviewKeys{{
    {23, 13, "PORTION OF LETTER SHOWN ABOVE", kPreviewNoteStyle},
    {24, 1, "HIT ENTER TO ACCEPT THE LETTER OR ESC TO SEE ANOTHER", kPreviewKeysStyle},
}};

constexpr std::array<PlacedText, 2> kNamingPrompt{{
    {kNameLine, 1, "FILE WILL BE CALLED:  ", kNamingStyle},
    {kNameLine + 1, 1, "CHANGE OR KEEP. HIT ENTER WHEN READY", kNamingStyle},
}};

constexpr int kProblemLine = 25;
constexpr std::string_view problemText(SaveResult result) {
    switch (result) {
        case SaveResult::NoBackupName:
            return "THAT FILE EXISTS AND CANNOT BE KEPT AS A BACKUP.  ENTER=NEW NAME  ESC=QUIT";
        case SaveResult::BackupFailed:
            return "THE FILE THERE COULD NOT BE MADE A BACKUP.  ENTER=NEW NAME  ESC=QUIT";
        case SaveResult::SystemFile:
            return "THAT NAME BELONGS TO A MERIDOCK FILE.  ENTER=NEW NAME  ESC=QUIT";
        // Written shares the general text below; LetterCatalog returns on it before it shows a
        // problem.
        case SaveResult::WriteFailed:
        case SaveResult::Written:
            break;
    }
    return "THE LETTER COULD NOT BE WRITTEN UNDER THAT NAME.  ENTER=NEW NAME  ESC=QUIT";
}
static_assert(problemText(SaveResult::NoBackupName).size() < 80);
static_assert(problemText(SaveResult::WriteFailed).size() < 80);

const std::string kBlankLine(kScreenColumns, ' ');

std::string threeDigits(int number) {
    // The remainder keeps the number to three digits, with leading zeros: 67 becomes "067".
    char text[8];
    std::snprintf(text, sizeof text, "%03d", number % 1000);
    return text;
}

void setBar(Screen& screen, int line, int column, int width, const TextStyle& style) {
    std::vector<uint8_t> attributes(width, attributeOf(style));
    screen.writeCells(Screen::CellPart::Attributes, width, (line - 1) * kScreenColumns + column,
                      attributes);
}

}  // namespace

void showCategoryMenu(Screen& screen) {
    screen.clearScreen();
    draw(screen, kBoxHeading);
    for (int n = 1; n <= kCategoryCount; ++n) {
        // The row is built in UTF-8 and converted by draw. The padding counts bytes, which equal
        // columns here because the names are plain ASCII; the right-hand border therefore lands on
        // column 60.
        std::string row = "║    " + std::to_string(n) + "     ║ " +
                          padRight(kCategories[n - 1].name, kBoxNameWidth) + "║";
        draw(screen, PlacedText{categoryLine(n), kBoxColumn, row, kBoxStyle});
    }
    draw(screen, kBoxBottom);
    draw(screen, choicePrompt(18));
}

void setCategoryBar(Screen& screen, int category, bool on) {
    setBar(screen, categoryLine(category), kCategoryBarColumn, kCategoryBarWidth,
           on ? kCategoryBarStyle : kBoxStyle);
}

void showLetterList(Screen& screen, const Category& category) {
    screen.clearScreen();
    screen.display(Position{1, 19}, std::string(8, ' '), kListTitleStyle);
    // The blanks before it cover columns 19-26 and the name covers 26-55, so column 26 is written
    // twice. The name has to come second, or its first letter would be wiped out.
    screen.display(Position{1, 26}, padRight(category.name, kCategoryNameLength), kListTitleStyle);
    draw(screen, kListHeading);
    draw(screen, choicePrompt(25));
    for (int letter = category.firstLetter; letter <= category.lastLetter; ++letter) {
        int line = kFirstListLine + letter - category.firstLetter;
        screen.display(Position{line, kLetterNumberColumn}, threeDigits(letter), kListLineStyle);
        screen.display(Position{line, kLetterBarColumn},
                       padRight(description(letter), kDescriptionLength), kListLineStyle);
    }
}

void setLetterBar(Screen& screen, int line, bool on) {
    setBar(screen, line, kLetterBarColumn, kLetterBarWidth, on ? kLetterBarStyle : kListLineStyle);
}

void showPreview(Screen& screen, int letter, std::string_view record) {
    screen.clearScreen();
    screen.display(Position{1, 1}, padRight(description(letter), kDescriptionLength),
                   kPreviewTitleStyle);
    int line = kPreviewFirstLine;
    // The limit is tested before a paragraph adds its empty line, which is why a paragraph can end
    // up one line beyond the usual last one. A letter with few text lines ends the loop by k
    // instead.
    for (int k = 1; k <= kLetterTextLines && line < kPreviewStopLine; ++k) {
        std::string text(letterTextLine(record, k));
        if (startsParagraph(text)) {
            ++line;  // the empty line before a paragraph
            // The marker in front is dropped and a space is added at the end, so the coloured
            // strip stays as wide as that of the other lines.
            text = text.substr(1) + ' ';
        }
        screen.display(Position{line, 1}, text, kLetterTextStyle);
        ++line;
    }
    draw(screen, kPreviewKeys);
}

void showNamingPrompt(Screen& screen, std::string_view name) {
    // Both lines are blanked in full first, because the preview's longer texts, or a longer name
    // from an earlier try, would otherwise show beside the new ones.
    screen.display(Position{kNameLine, 1}, kBlankLine, kDefaultColours);
    screen.display(Position{kNameLine + 1, 1}, kBlankLine, kDefaultColours);
    draw(screen, kNamingPrompt);
    // The label before it is 22 characters long and ends in two spaces; the name starts on the
    // second of them, leaving one space between.
    screen.display(Position{kNameLine, kNameColumn}, name, kNameStyle);
}

void showSaveProblem(Screen& screen, SaveResult result) {
    screen.display(Position{kProblemLine, 1}, problemText(result), kProblemStyle);
}

void clearSaveProblem(Screen& screen) {
    screen.display(Position{kProblemLine, 1}, kBlankLine, kDefaultColours);
}

void showCatalogProblem(Screen& screen, std::string_view problem,
                        const std::vector<std::string>& places) {
    constexpr int kFirstLine = 23;
    std::vector<std::string> lines{std::string(problem) + " Hit any key to go back."};
    for (size_t n = 0; n < places.size(); ++n) {
        std::string lead = n == 0 ? "Looked for in " : "and in ";
        // Converted before it is measured, so that size() counts screen columns and not UTF-8
        // bytes.
        std::string place = utf8ToCp437(places[n]);
        // A long path keeps its end, where the folder's own name is.
        const size_t room = kScreenColumns - lead.size();
        // After "Looked for in " (14 columns) 66 remain: a path of 70 becomes "..." and its last
        // 63 characters. After "and in " there is room for 73.
        if (place.size() > room) place = "..." + place.substr(place.size() - (room - 3));
        lines.push_back(lead + place);
    }
    // Makes exactly three lines, 23 to 25. Missing ones become empty and are still drawn at full
    // width, which covers the list rows and the prompt that were there; places beyond the second
    // are dropped.
    lines.resize(kScreenLines - kFirstLine + 1);
    for (size_t n = 0; n < lines.size(); ++n)
        screen.display(Position{kFirstLine + static_cast<int>(n), 1}, padRight(lines[n], kScreenColumns),
                       kProblemStyle);
}

// The corner cell is overwritten with an invisible space before the cursor is put on it. The menu
// and list loops call this after each bar they draw.
void parkCursor(Screen& screen) {
    screen.display(Position{kScreenLines, kScreenColumns}, " ", kInvisibleStyle);
    screen.setCursor({kScreenLines, kScreenColumns});
}

}  // namespace meridock
