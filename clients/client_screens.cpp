/*
 * Paints the fixed backgrounds of the client screens from constant tables and offers them as
 * built-in programs. A Picture joins a table of frames with a table of texts; paint clears the
 * screen, draws the frames and then lays the texts over them, so a text on a border line replaces
 * part of the border. runScreenProgram reaches the painters by name through the command line, so
 * registerClientScreens must have run on the same Programs first. The tables hold no client data.
 */
#include "clients/client_screens.h"

#include <span>
#include <string>

#include "services/programs/programs.h"
#include "services/screen/screen.h"
#include "services/services.h"

namespace meridock {

namespace {

// A double-line frame whose inside is filled with the frame's colours.
struct Frame {
    // Screen lines and columns counted from 1. All four edges are inclusive: the border characters
    // stand on them.
    int top, left, bottom, right;
    TextStyle style;
};

// Titles and help lines leave out leaderTo and so get no dots. The text is a view of a string
// literal, which lets the tables be constexpr.
struct Text {
    int line, column;
    std::string_view text;
    TextStyle style;
    int leaderTo = 0;  // dots after the text up to this column
};

// Views of the constant arrays below, owning nothing. Spans let tables of different lengths share
// one type.
struct Picture {
    std::span<const Frame> frames;
    std::span<const Text> texts;
};

constexpr TextStyle kFrameStyle = brightStyle(colour::kCyan, colour::kBlack);
constexpr TextStyle kTitleStyle = brightStyle(colour::kYellow, colour::kBlack);
constexpr TextStyle kLabelStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kHelpStyle = style(colour::kWhite, colour::kBlack);
constexpr TextStyle kListFrameStyle = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kHeadingStyle = brightStyle(colour::kYellow, colour::kBlue);

// A form label from column 10, dotted up to column 30 before its field at
// column 32.
constexpr Text label(int line, std::string_view text) { return {line, 10, text, kLabelStyle, 30}; }

// "INDIV": the individual form, fields at column 32 of lines 6 to 18.
constexpr Frame kFormFrame[] = {{2, 6, 24, 75, kFrameStyle}};
// The table draws labels only, so moving one here does not move its field. The longest label,
// "Birth date MM/DD/YY", has 19 of the 21 columns available and still gets two dots.
constexpr Text kIndividualTexts[] = {
    {3, 24, "I N D I V I D U A L   C L I E N T", kTitleStyle},
    label(6, "Title (Mr., Dr.)"),
    label(7, "Name (first last)"),
    label(8, "Suffix (Jr., III)"),
    label(9, "Salutation name"),
    label(10, "Address line 1"),
    label(11, "Address line 2"),
    label(12, "City"),
    label(13, "State"),
    label(14, "Zip code"),
    label(15, "Home phone"),
    label(16, "Work phone"),
    label(17, "Comment"),
    label(18, "Birth date MM/DD/YY"),
    {20, 10, "ESC = finish the form and save.  ENTER alone does not save.", kHelpStyle},
    {21, 10, "Changing: F5=Dial  F9=Delete  PgUp/PgDn=Previous/Next", kHelpStyle},
};

// "COMPANY": the company form, fields at column 32 of lines 7 to 16.
constexpr Text kCompanyTexts[] = {
    {3, 27, "C O M P A N Y   C L I E N T", kTitleStyle},
    label(7, "Company name"),
    label(8, "Address line 1"),
    label(9, "Address line 2"),
    label(10, "City"),
    label(11, "State"),
    label(12, "Zip code"),
    label(13, "Contact person"),
    label(14, "Salutation name"),
    label(15, "Company phone"),
    label(16, "Comment"),
    {20, 10, "ESC = finish the form and save.  ENTER alone does not save.", kHelpStyle},
    {21, 10, "Changing: F5=Dial  F9=Delete  PgUp/PgDn=Previous/Next", kHelpStyle},
};

// "XNAME": the browse list. Rows are lines 2 to 22; the tag mark is column
// 7, NAME column 8, CITY or CONTACT column 40, the telephone column 62.
constexpr Frame kListFrame[] = {{1, 5, 23, 75, kListFrameStyle}};
constexpr Text kListTexts[] = {
    {1, 7, "\xfb", kHeadingStyle},
    {1, 8, "NAME", kHeadingStyle},
    {1, 40, "CITY / CONTACT", kHeadingStyle},
    {1, 62, "PHONE", kHeadingStyle},
    {24, 5, "ENTER=Change  SPACE=Tag  A-Z=Jump  \x18\x19 PgUp PgDn=Move  ESC=Done", kHelpStyle},
    {25, 12, "F1=Print for all  F5=Companies  F7=Individuals  F9=All", kHelpStyle},
};

// "TAGGED": the tag list, names at column 36 of lines 3 to 22.
constexpr Frame kTagFrame[] = {{2, 34, 23, 67, kListFrameStyle}};
// The key help must stay left of the frame: its longest line, 23 characters from column 3, ends at
// column 25, and the border begins at column 34.
constexpr Text kTagTexts[] = {
    {1, 27, "T A G G E D   C L I E N T S", kTitleStyle},
    {4, 3, "S = Send a letter", kLabelStyle},
    {5, 3, "R = Print a report", kLabelStyle},
    {6, 3, "L = Print labels", kLabelStyle},
    {8, 3, "D = Delete all tagged", kLabelStyle},
    {9, 3, "C = Clear tags, to menu", kLabelStyle},
    {11, 3, "PgDn = Next 20 names", kLabelStyle},
    {12, 3, "PgUp = Previous 20", kLabelStyle},
    {14, 3, "Any other key:", kHelpStyle},
    {15, 3, "back to the list", kHelpStyle},
};

// Both forms use the same frame and differ only in their texts.
constexpr Picture kIndividual{kFormFrame, kIndividualTexts};
constexpr Picture kCompany{kFormFrame, kCompanyTexts};
constexpr Picture kList{kListFrame, kListTexts};
constexpr Picture kTagged{kTagFrame, kTagTexts};

void drawFrame(Screen& screen, const Frame& f) {
    // Columns 6 to 75 give a width of 70 and 68 characters between the corners. A frame needs at
    // least two columns, because a negative count would turn into a huge string length.
    int width = f.right - f.left + 1;
    std::string across(width - 2, '\xcd');
    std::string inside = "\xba" + std::string(width - 2, ' ') + "\xba";
    screen.display({f.top, f.left}, "\xc9" + across + "\xbb", f.style);
    for (int line = f.top + 1; line < f.bottom; ++line)
        screen.display({line, f.left}, inside, f.style);
    screen.display({f.bottom, f.left}, "\xc8" + across + "\xbc", f.style);
}

uint8_t paint(Services& services, const Picture& picture) {
    Screen& screen = services.screen;
    screen.clearScreen();
    for (const Frame& f : picture.frames) drawFrame(screen, f);
    for (const Text& t : picture.texts) {
        std::string text(t.text);
        // leaderTo is itself dotted, hence the + 1: "City" from column 10 to 30 becomes 21
        // characters, 4 letters and 17 dots. A text longer than its leader would be cut here.
        if (t.leaderTo > 0) text.resize(t.leaderTo - t.column + 1, '.');
        screen.display({t.line, t.column}, text, t.style);
    }
    return 0;
}

}  // namespace

// The lambdas capture nothing and refer to pictures with static storage, so they stay valid
// however long they are registered.
void registerClientScreens(Programs& programs) {
    programs.registerBuiltIn("XNAME", [](Services& s) { return paint(s, kList); });
    programs.registerBuiltIn("INDIV", [](Services& s) { return paint(s, kIndividual); });
    programs.registerBuiltIn("COMPANY", [](Services& s) { return paint(s, kCompany); });
    programs.registerBuiltIn("TAGGED", [](Services& s) { return paint(s, kTagged); });
}

void runScreenProgram(Services& services, std::string_view name) {
    // Must come before the run, which takes no argument and works from the command line set here.
    services.programs.setCommandLine(name);
    services.programs.runCommandLine();
}

}  // namespace meridock
