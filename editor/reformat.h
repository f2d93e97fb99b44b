#pragma once
#include "editor/editor.h"
#include "editor/text_buffer.h"

namespace meridock::qe {

constexpr int kMaxParagraphLines = 22;

enum class ReformatResult {
    Done,       // the work buffer holds the new text
    BlankLine,  // the paragraph's first line is blank: nothing to do
    TooBig,     // more than 22 lines, or a word that fits no line up to the margin
};

// The paragraph that starts at line c (up to a blank line, a line that begins
// with two spaces, or line 308) read as one stream and filled into lines that
// end at the right margin, single spaces between words, the first line's
// indentation kept. A line may end on the margin column with a space, ".",
// ",", "-", ";" or ":"; a word crossing it moves whole to the next line.
ReformatResult reformatParagraph(const TextBuffer& text, int c, int margin, TextBuffer& work);

// ALT+R on the cursor line.
void reformatCommand(Editor& editor);

}  // namespace meridock::qe
