/*
 * Builds each changed version of the text in the work buffer and then swaps the two buffers. A
 * command first stores the window, so that what was typed on the screen is part of the text, then
 * fills the work buffer and redraws. After the swap the work buffer holds the former text, which
 * is why each building step clears it first.
 */
#include "editor/line_commands.h"

#include <algorithm>
#include <array>
#include <utility>

#include "editor/editor_screen.h"
#include "services/base/fixed_text.h"

namespace meridock::qe {

namespace {

constexpr size_t kDateTextLength = 19;
constexpr std::string_view kNoDate = "{  DATE  }";
constexpr std::array<std::string_view, 12> kMonthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr size_t kMonthSlot = 10;

struct HeadingLine {
    int line;
    std::string_view text;
};
constexpr std::array<HeadingLine, 5> kHeading{{
    {3, "{   Name      }"},
    {4, "{   Address   }"},
    {5, "{   Address   }"},
    {6, "{   Address   }"},
    {9, "Dear"},
}};
constexpr int kHeadingDateLine = 1;
constexpr int kHeadingTextLine = 12;
constexpr int kBlankTextEnd = 10;  // where the text is taken to end when it is all blank
constexpr int kClosingDistance = 3;
constexpr std::string_view kClosing = "Sincerely,";

int twoDigits(std::string_view digits) { return (digits[0] - '0') * 10 + (digits[1] - '0'); }

bool allDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The lines of the text from the first, in order, onto the work lines from
// `to` on; lines that would pass line 308 are dropped.
void copyLines(const TextBuffer& text, int from, int last, TextBuffer& work, int to) {
    int count = std::min(last - from + 1, TextBuffer::kLines - to + 1);
    if (count > 0) work.setLines(to, text.lines(from, count));
}

// The work buffer replaces the text; the window shows it again with the
// cursor where it stood.
void replaceText(Editor& editor) {
    std::swap(editor.text, editor.work);
    fullRedraw(editor);
}

}  // namespace

std::string buildDateText(std::string_view yyyymmdd) {
    std::string_view month = yyyymmdd.substr(4, 2);
    int monthNumber = allDigits(month) ? twoDigits(month) : 0;
    // The check also guards the array index below; a month with non-digits counts as 0 and ends
    // here too.
    if (monthNumber < 1 || monthNumber > 12) return padRight(kNoDate, kDateTextLength);
    std::string_view day = yyyymmdd.substr(6, 2);
    std::string assembled = padRight(kMonthNames[monthNumber - 1], kMonthSlot);
    assembled += ' ';
    // A leading zero becomes a space, which the loop below merges with the padding after the
    // month: "January", five spaces and "5, 1988" shrink to "January 5, 1988".
    assembled += day[0] == '0' ? ' ' : day[0];
    assembled += day[1];
    assembled += ", ";
    assembled += yyyymmdd.substr(0, 4);
    std::string shrunk;
    for (char c : assembled)
        if (c != ' ' || shrunk.empty() || shrunk.back() != ' ') shrunk += c;
    return padRight(shrunk, kDateTextLength);
}

void insertBlankLine(const TextBuffer& text, int c, TextBuffer& work) {
    work.clear();
    copyLines(text, 1, c - 1, work, 1);
    copyLines(text, c, TextBuffer::kLines, work, c + 1);
}

void removeLine(const TextBuffer& text, int c, TextBuffer& work) {
    work.clear();
    copyLines(text, 1, c - 1, work, 1);
    copyLines(text, c + 1, TextBuffer::kLines, work, c);
}

void buildAddressHeading(const TextBuffer& text, std::string_view dateText, TextBuffer& work) {
    work.clear();
    work.setLine(kHeadingDateLine, dateText);
    for (const HeadingLine& heading : kHeading) work.setLine(heading.line, heading.text);
    copyLines(text, 1, TextBuffer::kLines, work, kHeadingTextLine);
    int end = work.lastNonBlankLine();
    if (end < kHeadingTextLine) end = kBlankTextEnd;
    if (end + kClosingDistance <= TextBuffer::kLines)
        work.setLine(end + kClosingDistance, kClosing);
}

void insertLineCommand(Editor& editor) {
    storeWindow(editor);
    insertBlankLine(editor.text, editor.cursorLine(), editor.work);
    replaceText(editor);
}

void deleteLineCommand(Editor& editor) {
    storeWindow(editor);
    removeLine(editor.text, editor.cursorLine(), editor.work);
    replaceText(editor);
}

void addressHeadingCommand(Editor& editor) {
    storeWindow(editor);
    buildAddressHeading(editor.text, editor.dateText, editor.work);
    // The window moves to the top only after its contents have been stored, and before the redraw
    // that uses the new position.
    editor.topLine = 1;
    editor.screen.clearScreen();
    replaceText(editor);
}

}  // namespace meridock::qe
