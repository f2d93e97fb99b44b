#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/exchange_fields.h"

namespace meridock {

// What an import file gives: one set of field values for each row or card,
// and the rows or cards that could not be read, by line.

struct SourceRow {
    int line;
    ImportedValues values;
};

struct SourceProblem {
    int line;
    std::string message;
};

struct ImportSource {
    std::vector<SourceRow> rows;
    std::vector<SourceProblem> problems;
    std::vector<std::string> notes;  // for the user: columns not used, ...
};

// Which CSV column fills which field.
//  - by header (the file's first row names its columns): header names that
//    are field names map by themselves; `--map FIELD=Column` adds or
//    overrides, and "FIELD=First+Last" joins columns with a space;
//  - by position (the file has no header row): `--columns F1,F2,,F4`, an
//    empty entry for a column not used.
struct CsvMapping {
    struct ByHeader {
        ExchangeField field;
        std::vector<std::string> columns;
    };
    std::vector<ByHeader> byHeader;
    std::optional<std::vector<std::optional<ExchangeField>>> byPosition;

    // Adds one "FIELD=Column[+Column...]"; the message when it is not one.
    std::optional<std::string> addMapping(std::string_view text);
    // Sets the columns from "F1,F2,,F4"; the message when a name is not a field.
    std::optional<std::string> setColumns(std::string_view text);
};

// The rows of a CSV file. A mapping that does not fit the file (a column it
// names is not there, a field filled twice, no NAME) is an error for the
// whole file: `error` says why and nothing is returned.
std::optional<ImportSource> csvSource(std::string_view text, const CsvMapping& mapping,
                                      std::string& error);

// The cards of a vCard 3.0 or 4.0 file (see export.h for the properties);
// from other programs' cards: FN less its N prefix and suffix as NAME, a card
// of KIND org or with ORG and no personal name as a company, the preferred
// (else home or work, by kind) ADR, TEL by type, BDAY, NOTE as the memo.
ImportSource vcardSource(std::string_view text);

}  // namespace meridock
