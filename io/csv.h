#pragma once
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

// Reads the whole text; a UTF-8 byte order mark at the start is skipped. A
// row with a stray quote is reported and reading goes on at the next line.
CsvTable readCsv(std::string_view text);

// One field as written: in quotes when it holds a comma, a quote, a line
// break, or a space at either end (which some readers would drop).
std::string csvField(std::string_view value);
// A row of fields and CR LF.
std::string csvRow(const std::vector<std::string>& fields);

}  // namespace meridock
