#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridock {

// Comma-separated values as RFC 4180 has them: fields separated by commas,
// rows ended by CR LF (a bare LF is taken too), a field in double quotes may
// hold commas, quotes (doubled) and line breaks.

struct CsvRow {
    int line;  // the line of the file the row starts on, from 1
    std::vector<std::string> fields;
};

struct CsvProblem {
    int line;
    std::string message;
};

struct CsvTable {
    std::vector<CsvRow> rows;          // empty lines are left out
    std::vector<CsvProblem> problems;  // rows that could not be read, left out of `rows`
};

// Reads the rows of a text one at a time, so that a file of any size is read
// in little memory; the text must outlive the reader. A UTF-8 byte order mark
// at the start is skipped. A row with a stray quote is reported and reading
// goes on at the next line.
class CsvReader {
public:
    explicit CsvReader(std::string_view text);
    // The next row that is not empty, or the next row that could not be read
    // (`problem` set, `row` not); false at the end of the text.
    bool next(CsvRow& row, std::optional<CsvProblem>& problem);
    // How much of the text has been read.
    size_t offset() const { return i_; }

private:
    std::string_view text_;
    size_t i_ = 0;
    int line_ = 1;
};

// Reads the whole text, as CsvReader does.
CsvTable readCsv(std::string_view text);

// One field as written: in quotes when it holds a comma, a quote, a line
// break, or a space at either end (which some readers would drop).
std::string csvField(std::string_view value);
// A row of fields and CR LF.
std::string csvRow(const std::vector<std::string>& fields);

// A spreadsheet takes a cell that begins with "=", "+", "-", "@", a tab or a
// carriage return for a formula and runs it. guardedCell puts an apostrophe
// before such a value (spreadsheets show the cell as text, without it), and
// one more before a value that is apostrophes and then such a character, so
// that unguardedCell gives every value back exactly as it was.
std::string guardedCell(std::string_view value);
std::string unguardedCell(std::string_view cell);

// A value a spreadsheet keeps as text, leading zeros and all, though it looks
// like a number or a date: ="05401". textCellValue reads one back: the text,
// or nothing when the cell is not written so.
std::string textCell(std::string_view value);
std::optional<std::string> textCellValue(std::string_view cell);

}  // namespace meridock
