#pragma once
#include "editor/editor.h"
#include "editor/text_buffer.h"
#include "services/printing/printer.h"

namespace meridock::qe {

struct PrintSettings {
    int linesPerPage = 54;  // lines counted on a page, the skipped ones included
    int skipLines = 0;      // empty lines at the top of every page
    int leftMargin = 5;     // blank columns before the text
};

// Prints lines 1 to the last non-blank line on the open printer, page by
// page, and ends with a page advance. Gives the first failing status.
FileStatus printText(const TextBuffer& text, const PrintSettings& settings, Printer& printer);

// ALT+P: the printer settings box, then the print on F10.
void printCommand(Editor& editor);

}  // namespace meridock::qe
