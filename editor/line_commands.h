#pragma once
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "editor/text_buffer.h"

namespace meridock::qe {

// The commands that rebuild the text in the work buffer: insert and delete a
// line, and the address heading. The pure steps take the text and fill the
// work buffer; the commands store the window, let the work buffer replace
// the text and redraw.

// 19 characters from the date as eight digits YYYYMMDD: "January 5, 1988"
// (runs of spaces shrunk to one), or "{  DATE  }" when the month is not 01-12.
std::string buildDateText(std::string_view yyyymmdd);

// The text with a blank line before line c (the line pushed past 308 is dropped).
void insertBlankLine(const TextBuffer& text, int c, TextBuffer& work);
// The text without line c (line 308 becomes blank).
void removeLine(const TextBuffer& text, int c, TextBuffer& work);
// The date, the name and address placeholders and "Dear" above the text, which
// starts on line 12, and "Sincerely," two blank lines below its end.
void buildAddressHeading(const TextBuffer& text, std::string_view dateText, TextBuffer& work);

void insertLineCommand(Editor& editor);       // ALT+I
void deleteLineCommand(Editor& editor);       // ALT+D
void addressHeadingCommand(Editor& editor);  // ALT+O

}  // namespace meridock::qe
