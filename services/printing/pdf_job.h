#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "services/printing/paper.h"

namespace meridock {

// How a label run lays out its rows: `across` labels of `columnWidth`
// columns side by side on the print line, each row five lines and an empty
// one.
struct LabelLayout {
    int across = 1;
    int columnWidth = 36;
};

// A print job turned into a PDF document on US Letter or A4 paper, as a
// printer would print the bytes: CR returns to column 1, LF moves down a line, FF
// ejects the sheet, every other byte below 32 is left out, text is code page
// 437 (a character printed over another is overprinted, as on paper).
//  - pages: 80 columns, 6 lines an inch, 60 lines a sheet from half an inch
//    below the top; the columns at 10 characters an inch (on A4, narrower
//    by a thirtieth, so that they keep a quarter inch at each side). A 61st
//    line goes on a new sheet, and a sheet with nothing on it (the one after
//    the last form feed) is not part of the document;
//  - labels (after setLabels): each row of labels goes on a row of a sheet of
//    address labels. US Letter, 10 rows a sheet: three across on 2 5/8 x 1
//    inch labels (3 x 10), two across on 4 x 1 inch labels (2 x 10). A4,
//    7 rows a sheet: three across on 63.5 x 38.1 mm labels (3 x 7), two
//    across on 99.1 x 38.1 mm labels (2 x 7). One across goes in the left
//    column of the two-across sheet. Each label's columns are set as wide as
//    fits the label, 10 characters an inch at most; the last label of a row
//    takes the rest of the line.
// The text is set in a monospaced font with the characters at their exact
// columns, and kept as text in the document, so that it can be searched and
// copied.
class PdfJob {
public:
    // Writes the document to `fd` as it goes (the descriptor stays the
    // caller's); the title is the document's.
    PdfJob(int fd, Paper paper = Paper::Letter, const std::string& title = "Meridock print job");
    ~PdfJob();
    PdfJob(const PdfJob&) = delete;
    PdfJob& operator=(const PdfJob&) = delete;

    // From here on the lines are label rows laid out so (the run calls it
    // before its first line).
    void setLabels(LabelLayout layout);
    // Printer bytes; false once the document can no longer be written.
    bool feed(std::string_view bytes);
    // Ends the document; false when it was not written whole.
    bool finish();
    // The system's error (errno) of the write that failed; 0 when none did.
    int writeError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace meridock
