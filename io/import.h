#pragma once
#include <ostream>
#include <string>
#include <string_view>

#include "io/export.h"
#include "io/import_source.h"
#include "io/import_text.h"

namespace meridock {

class Settings;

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
// the office folder (the current directory), all or nothing. The rows are
// read one at a time, in batches: a bad row is reported with its line and
// left out, a client whose SORT-KEY exists is reported and left as it is
// unless `update`. Before anything is read a log is made (see import_log.h);
// each batch is logged, durably, before it is committed in one commit of each
// file. When a change fails, the batches made are taken back from the log; a
// program stopped in the middle leaves the log for the next run of meridock
// or meridock-io to take it back (takeBackCutOffImports). Reports go to `out`,
// errors to `err`. The text's pages are let go as the rows are imported.
int runImport(ImportText& text, const ImportOptions& options, const Settings& settings, std::ostream& out,
              std::ostream& err);

// Takes back the newest import that is not yet taken back: removes the
// clients and memos it added and puts back those it replaced. A record
// changed since the import is reported and left as it is; a change that an
// import cut off never made is counted as such.
int runUndo(bool dryRun, const Settings& settings, std::ostream& out, std::ostream& err);

// What became of the imports found cut off.
struct CutOffImports {
    int takenBack = 0;  // imports taken back
    bool failed = false;  // one could not be taken back (the files could not be opened or changed)
};

// Finds the imports whose program stopped before they ended and takes each
// back from its log, the files then as they were before it; one line about
// each to `out`. An import still running (its program holds its log) is
// left to it.
CutOffImports takeBackCutOffImports(const Settings& settings, std::ostream& out);

}  // namespace meridock
