#pragma once
#include <string>
#include <vector>

#include "io/exchange_fields.h"

namespace meridock {

enum class ExchangeFormat { Csv, Vcard };
enum class ExportSelection { All, Individuals, Companies };

// The clients of the selection, in the order given.
std::vector<ClientEntry> selectEntries(std::vector<ClientEntry> entries, ExportSelection selection);

// CSV: a header row of the field names (SORT-KEY to RECORD-TYPE, then
// MEMO-LINE-1 to MEMO-LINE-8), then one row a client; UTF-8, CR LF.
std::string exportCsv(const std::vector<ClientEntry>& entries);

// vCard 4.0, one card a client: FN the NAME as typed; N the surname (last
// word), the first names, TITLE as the prefix and SUFFIX as the suffix;
// companies KIND:org and ORG, CONTACT as a related contact; ADR with
// ADDRESS-2 as the extended address; TEL home and work; BDAY from BIRTH-DATE
// (year 19YY or 20YY, whichever is not after `thisYear`); the memo lines as
// NOTE; SALUTATION-NAME and COMMENT as X-MERIDOCK- properties.
std::string exportVcards(const std::vector<ClientEntry>& entries, int thisYear);

}  // namespace meridock
