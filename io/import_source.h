#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/exchange_fields.h"

namespace meridock {

// What an import file gives: one set of field values for each row or card,
// and the rows or cards that could not be read, by line.

struct SourceRow {
    int line;
    ImportedValues values;
    // For the user, about this row: what was read other than as written (a
    // leading zero put back, a card's number or e-mail moved into the memo)
    // and what was not kept.
    std::vector<std::string> notes;
};

struct SourceProblem {
    int line;
    std::string message;
};

// Read one row or card at a time, in the order of the file, so that a file
// of any size is read in little memory.
class ImportSource {
public:
    virtual ~ImportSource() = default;
    // The next row or problem; false at the end of the file.
    virtual bool next(std::variant<SourceRow, SourceProblem>& item) = 0;
    // How much of the text has been read: the text before it is not looked
    // at again.
    virtual size_t offset() const = 0;

    // For the user, about the whole file: columns not used, ...; some are
    // known only at the end of the file.
    std::vector<std::string> notes;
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
// whole file: `error` says why and nothing is returned. Cells written by the
// export for a spreadsheet come back as they were: a guarding apostrophe is
// taken off, ="05401" is read as 05401. What a spreadsheet did to the cells
// is mended with a note: a ZIP of 4 digits (or 4 and 4) in a state whose
// codes begin with 0 gets its 0 back, a BIRTH-DATE of 5 digits its leading 0.
// A telephone number too long for its field is put in the form's form (see
// phone_number.h), or left out with a note when it does not fit even so.
// The text must outlive the source.
std::unique_ptr<ImportSource> csvSource(std::string_view text, const CsvMapping& mapping, std::string& error);

// The cards of a vCard file (see export.h for the properties); cards of
// version 2.1 and cards without a VERSION line are read as 3.0, with a note.
// From other programs' cards: FN less its N prefix and suffix as NAME, a card
// of KIND org or with ORG and no personal name as a company, the preferred
// (else home or work, by kind) ADR, TEL home and work by type (numbers as in
// phone_number.h), BDAY, NOTE as the memo. What the record has no field for
// (e-mail, cell phone, fax, a second address, the country, an individual's
// ORG, a job TITLE or ROLE, a web address, a number that does not fit) goes
// into the memo after the NOTE, a line each with a label ("E-mail: ..."),
// while there is room; what is left over is named in a note, as are
// properties with no place at all (a PHOTO) and NOTE lines past the eighth.
// The text must outlive the source.
std::unique_ptr<ImportSource> vcardSource(std::string_view text);

}  // namespace meridock
