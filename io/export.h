#pragma once
#include <string>
#include <vector>

#include "io/exchange_fields.h"

namespace meridock {

enum class ExchangeFormat { Csv, Vcard };
enum class ExportSelection { All, Individuals, Companies };

// The clients of the selection, in the order given.
std::vector<ClientEntry> selectEntries(std::vector<ClientEntry> entries, ExportSelection selection);

struct ExportOptions {
    // CSV: cells exactly as stored, though a spreadsheet would run some as
    // formulas (see guardedCell in csv.h); by default they are guarded.
    bool rawCells = false;
    // CSV for a spreadsheet: a UTF-8 byte-order mark first, so the accents
    // are read right, and ZIP and BIRTH-DATE as text cells (="05401"), so
    // their leading zeros stay.
    bool forSpreadsheet = false;
    // Control characters of the records shown as the PC's glyphs, never sent
    // raw (for a terminal); otherwise every byte is exported as stored.
    bool controlsVisible = false;
};

// CSV: a header row of the field names (SORT-KEY to RECORD-TYPE, then
// MEMO-LINE-1 to MEMO-LINE-8), then one row a client; UTF-8, CR LF.
std::string exportCsv(const std::vector<ClientEntry>& entries, const ExportOptions& options = {});

// vCard 4.0, one card a client: UID from the SORT-KEY (card_uid.h); FN the
// NAME as typed; N the surname (last word), the first names, TITLE as the
// prefix and SUFFIX as the suffix; companies KIND:org and ORG, CONTACT as a
// related contact; ADR with ADDRESS-2 as the extended address; TEL home and
// work; BDAY from BIRTH-DATE: with the year the record holds in full, without
// a year ("--MMDD") for a birthday given without one, else 19YY or 20YY,
// whichever is not after `thisYear`, marked X-MERIDOCK-CENTURY=guessed so
// that an import keeps the century unknown; the memo lines as NOTE;
// SALUTATION-NAME and COMMENT as X-MERIDOCK- properties.
std::string exportVcards(const std::vector<ClientEntry>& entries, int thisYear, const ExportOptions& options = {});

}  // namespace meridock
