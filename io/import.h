#pragma once
#include <ostream>
#include <string>
#include <string_view>

#include "io/export.h"
#include "io/import_source.h"

namespace meridock {

struct ImportOptions {
    ExchangeFormat format = ExchangeFormat::Csv;
    CsvMapping mapping;
    DefaultKind kind = DefaultKind::Individual;  // CSV rows without RECORD-TYPE
    bool update = false;  // replace a client whose SORT-KEY exists (and its memo)
    bool dryRun = false;  // report what would change, change nothing
    std::string sourceName;  // for the log
};

// Exit codes of the commands.
constexpr int kDone = 0;
constexpr int kDoneWithProblems = 1;  // rows or records were reported and left out
constexpr int kNothingDone = 2;       // an error: the files are as they were

// Imports the text of a CSV or vCard file into the client and memo files of
// the office folder (the current directory). Every row is checked before
// anything is written; a bad row is reported with its line and left out, a
// client whose SORT-KEY exists is reported and left as it is unless
// `update`. The changes are logged before they are made (see import_log.h);
// when one fails, those made are taken back. Reports go to `out`, errors to
// `err`.
int runImport(std::string_view text, const ImportOptions& options, std::ostream& out,
              std::ostream& err);

// Takes back the newest import that is not yet undone: removes the clients
// and memos it added and puts back those it replaced. A record changed since
// the import is reported and left as it is.
int runUndo(bool dryRun, std::ostream& out, std::ostream& err);

}  // namespace meridock
