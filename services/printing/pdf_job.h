#pragma once
#include <memory>
#include <string_view>

namespace meridock {

// How a label run lays out its rows: `across` labels of `columnWidth`
// columns side by side on the print line, each row five lines and an empty
// one.
struct LabelLayout {
    int across = 1;
    int columnWidth = 36;
};

// A print job turned into a PDF document on US Letter paper, as a printer
// would print the bytes: CR returns to column 1, LF moves down a line, FF
// ejects the sheet, every other byte below 32 is left out, text is code page
// 437 (a character printed over another is overprinted, as on paper).
//  - pages: 80 columns at 10 characters an inch, 6 lines an inch, 60 lines a
//    sheet (a half-inch margin above and below, a quarter inch at the sides);
//    a 61st line goes on a new sheet, and a sheet with nothing on it (the one
//    after the last form feed) is not part of the document;
//  - labels (after setLabels): each row of labels goes on a row of a sheet of
//    address labels, 10 rows a sheet: three across on 2 5/8 x 1 inch labels
//    (3 x 10), two across on 4 x 1 inch labels (2 x 10), one across in the
//    left column of the 4 x 1 inch sheet. Each label's columns are set as
//    wide as fits the label, 10 characters an inch at most.
// The text is set in a monospaced font with the characters at their exact
// columns, and kept as text in the document, so that it can be searched and
// copied.
class PdfJob {
public:
    // Writes the document to `fd` as it goes (the descriptor stays the caller's).
    explicit PdfJob(int fd);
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace meridock
