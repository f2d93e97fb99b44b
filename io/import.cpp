#include "io/import.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "io/import_log.h"
#include "io/key_lines.h"
#include "io/office_files.h"
#include "services/base/cp437.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;
using Kind = LoggedChange::Kind;

// Rows read before their batch is made, and changes taken back in one
// commit: enough that the commits cost little, few enough that a batch holds
// little memory and keeps other sessions waiting only briefly.
constexpr size_t kBatchRows = 5000;
constexpr size_t kTakeBackBatch = 5000;

std::string keyText(std::string_view record) { return cp437ToUtf8(trimRight(record.substr(0, 20))); }

std::string lineText(int line) { return "line " + std::to_string(line) + ": "; }

std::string count(long n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string describe(Kind kind, std::string_view key) {
    std::string shown = keyText(key);
    switch (kind) {
        case Kind::AddClient: return "add the client " + shown;
        case Kind::UpdateClient: return "replace the client " + shown;
        case Kind::AddMemo: return "add the memo of " + shown;
        case Kind::UpdateMemo: return "replace the memo of " + shown;
    }
    return {};
}

// One change of a batch: the record written, and the one it replaces.
struct Change {
    Kind kind;
    std::string before;
    std::string after;
    int line = 0;
    bool isClient() const { return kind == Kind::AddClient || kind == Kind::UpdateClient; }
    bool isUpdate() const { return kind == Kind::UpdateClient || kind == Kind::UpdateMemo; }
};

IndexedFile& fileOf(OfficeFiles& files, bool client) { return client ? files.clients() : files.memos(); }

std::optional<std::string> current(OfficeFiles& files, bool client, std::string_view key) {
    if (client) {
        auto record = files.findClient(key);
        return record ? std::optional<std::string>(record->bytes) : std::nullopt;
    }
    auto record = files.findMemo(key);
    return record ? std::optional<std::string>(record->bytes) : std::nullopt;
}

// Both files in one batch each; the status of the first that fails.
FileStatus beginBatches(OfficeFiles& files) {
    FileStatus status = files.clients().beginBatch();
    if (!status.ok()) return status;
    status = files.memos().beginBatch();
    if (!status.ok()) (void)files.clients().cancelBatch();
    return status;
}

FileStatus commitBatches(OfficeFiles& files) {
    FileStatus status = files.clients().commitBatch();
    if (!status.ok()) {
        (void)files.memos().cancelBatch();
        return status;
    }
    return files.memos().commitBatch();
}

void cancelBatches(OfficeFiles& files) {
    (void)files.clients().cancelBatch();
    (void)files.memos().cancelBatch();
}

struct TakeBackCounts {
    long takenBack = 0;  // changes taken back (or that would be)
    long left = 0;       // records changed since the import, left as they are
    long absent = 0;     // changes not in the files: never made, or gone since
    bool failed = false;
};

std::string takeBackSummary(const TakeBackCounts& counts, bool dryRun, bool cutOff) {
    std::string text = count(counts.takenBack, "change", "changes") +
                       (dryRun ? " would be taken back, " : " taken back, ") + std::to_string(counts.left) +
                       " left as they are";
    if (cutOff && counts.absent > 0)
        text += ", " + std::to_string(counts.absent) + " never made (the import was cut off before them)";
    return text;
}

// Takes back the changes of a log, a batch of them in one commit of each
// file: a record added goes, a record replaced is put back, each only while
// it is as the import left it. A change of a cut-off import may never have
// been made: a record not there, or still as it was, is counted as absent.
TakeBackCounts takeBack(OfficeFiles& files, const fs::path& log, bool dryRun, std::ostream& out,
                        std::ostream& err) {
    TakeBackCounts counts;
    ImportLogReader reader(log);
    std::vector<LoggedChange> batch;
    bool more = true;
    while (more && !counts.failed) {
        batch.clear();
        LoggedChange change;
        while (batch.size() < kTakeBackBatch && (more = reader.next(change))) batch.push_back(std::move(change));
        if (batch.empty() || !files.isOpen()) {
            counts.absent += long(batch.size());
            continue;
        }
        // A dry run reads in a batch too (one transaction), and cancels it.
        if (!beginBatches(files).ok()) {
            counts.failed = true;
            err << "meridock-io: the files refused to start taking back the import\n";
            break;
        }
        for (const LoggedChange& c : batch) {
            std::optional<std::string> now = current(files, c.isClient(), c.key);
            bool asImported = now && recordSum(*now) == c.written;
            if (!asImported && (!now ? !c.isUpdate() : *now == c.before)) {
                ++counts.absent;
                continue;
            }
            if (!asImported) {
                ++counts.left;
                out << keyText(c.key) << (c.isClient() ? "" : " (memo)")
                    << " was changed since the import; left as it is\n";
                continue;
            }
            if (dryRun) {
                out << "would take back: " << describe(c.kind, c.key) << '\n';
            } else {
                IndexedFile& file = fileOf(files, c.isClient());
                FileStatus status = c.isUpdate() ? file.rewrite(c.before, *now) : file.deleteRecord(c.key, *now);
                if (!status.ok()) {
                    counts.failed = true;
                    err << "meridock-io: the files refused to take back: " << describe(c.kind, c.key)
                        << " (status " << status.text() << ")\n";
                    break;
                }
            }
            ++counts.takenBack;
        }
        if (counts.failed || dryRun) {
            cancelBatches(files);
        } else if (FileStatus status = commitBatches(files); !status.ok()) {
            counts.failed = true;
            err << "meridock-io: the files refused to take back the import (status " << status.text() << ")\n";
        }
    }
    if (reader.damaged()) {
        counts.failed = true;
        err << "meridock-io: the import log " << log.string() << " cannot be read to its end\n";
    }
    return counts;
}

struct Counts {
    long added = 0, updated = 0, unchanged = 0, existing = 0, bad = 0;
};

// A row read and waiting for its batch: its client and memo, or the message
// that it was left out.
struct PendingRow {
    int line;
    std::optional<ClientEntry> entry;
    std::string skipped;
    std::vector<std::string> notes;  // what the reading of the row says about it
};

// Imports the rows of a source in batches.
class Importer {
public:
    Importer(OfficeFiles& files, const ImportOptions& options, ImportLogWriter* log, std::ostream& out,
             std::ostream& err)
        : files_(files), options_(options), log_(log), out_(out), err_(err) {}

    void add(const std::variant<SourceRow, SourceProblem>& item) {
        if (const auto* problem = std::get_if<SourceProblem>(&item)) {
            skip(problem->line, problem->message);
            return;
        }
        const SourceRow& row = std::get<SourceRow>(item);
        std::string problem;
        std::optional<ClientEntry> entry = buildEntry(row.values, options_.kind, problem);
        if (!entry) {
            skip(row.line, problem, row.notes);
            return;
        }
        std::string key(entry->client.sortKey());
        int earlier = keyLines_.earlier(key, row.line);
        if (earlier < 0) {
            failed_ = true;
            return;
        }
        if (earlier > 0) {
            skip(row.line, keyText(key) + " has the SORT-KEY of line " + std::to_string(earlier), row.notes);
            return;
        }
        pending_.push_back({row.line, std::move(entry), {}, row.notes});
        ++rows_;
    }

    bool full() const { return rows_ >= kBatchRows; }
    // Whether the keys met could not be kept (no room for them on the disk).
    bool failed() const { return failed_; }

    // Makes the rows waiting: in one batch of each file, their changes are
    // planned against the files, logged (durably), then made and committed.
    // (A dry run plans in a batch too, for the speed of one transaction, and
    // cancels it.) False after reporting a change the files refused; the
    // batch's changes are then in the log, for taking back.
    bool flush() {
        if (pending_.empty()) return true;
        bool inBatch = false;
        if (files_.isOpen()) {
            if (FileStatus status = beginBatches(files_); !status.ok()) {
                err_ << "meridock-io: the files refused to start a batch (status " << status.text() << ")";
                return false;
            }
            inBatch = true;
        }
        std::vector<Change> changes;
        std::vector<LoggedNote> notes;  // kept in the log with the batch
        for (PendingRow& row : pending_) {
            for (std::string& note : row.notes) {
                out_ << lineText(row.line) << "note: " << note << '\n';
                notes.push_back({row.line, std::move(note)});
            }
            if (!row.entry) {
                out_ << lineText(row.line) << "skipped: " << row.skipped << '\n';
                continue;
            }
            size_t first = changes.size();
            planRow(row, changes);
            for (size_t i = first; i < changes.size(); ++i) {
                changes[i].line = row.line;
                if (options_.dryRun)
                    out_ << lineText(row.line) << "would " << describe(changes[i].kind, changes[i].after) << '\n';
            }
        }
        pending_.clear();
        rows_ = 0;
        if (options_.dryRun || changes.empty()) {
            if (inBatch) cancelBatches(files_);
            // Notes of rows that changed nothing (skipped, or as on file
            // already) are kept too, should a later batch keep the log.
            if (!options_.dryRun && !notes.empty() && !log_->append({}, notes)) {
                err_ << "meridock-io: the import log cannot be written";
                return false;
            }
            return true;
        }
        if (!inBatch) {
            // A folder without files gets them only when something is imported.
            if (auto failure = files_.open(OfficeFiles::Missing::Create)) {
                err_ << "meridock-io: " << *failure;
                return false;
            }
            if (FileStatus status = beginBatches(files_); !status.ok()) {
                err_ << "meridock-io: the files refused to start a batch (status " << status.text() << ")";
                return false;
            }
        }
        // The log first: a change is in the files only when it is in the log.
        std::vector<LoggedChange> logged;
        logged.reserve(changes.size());
        for (const Change& change : changes)
            logged.push_back({change.kind, change.after.substr(0, 20), change.before, recordSum(change.after)});
        if (!log_->append(logged, notes)) {
            cancelBatches(files_);
            err_ << "meridock-io: the import log cannot be written";
            return false;
        }
        made_ = true;
        for (const Change& change : changes) {
            IndexedFile& file = fileOf(files_, change.isClient());
            // Checked against the record planned on (an engine without
            // batches does not keep other sessions out meanwhile).
            FileStatus status =
                change.isUpdate() ? file.rewrite(change.after, change.before) : file.write(change.after);
            if (!status.ok()) {
                cancelBatches(files_);
                err_ << "meridock-io: line " << change.line << ": the files refused to "
                     << describe(change.kind, change.after) << " (status " << status.text() << ")";
                return false;
            }
        }
        if (FileStatus status = commitBatches(files_); !status.ok()) {
            err_ << "meridock-io: the files refused the changes (status " << status.text() << ")";
            return false;
        }
        return true;
    }

    const Counts& counts() const { return counts_; }
    bool madeChanges() const { return made_; }

private:
    void skip(int line, std::string message, const std::vector<std::string>& notes = {}) {
        ++counts_.bad;
        pending_.push_back({line, std::nullopt, std::move(message), notes});
    }

    // The row's changes against the files as they are now.
    void planRow(const PendingRow& row, std::vector<Change>& changes) {
        const ClientEntry& entry = *row.entry;
        std::string_view key = entry.client.sortKey();
        std::optional<ClientRecord> client = files_.findClient(key);
        std::optional<MemoRecord> memo = files_.findMemo(key);
        if (client && !options_.update) {
            out_ << lineText(row.line) << keyText(key) << " exists already; not changed (--update replaces it)\n";
            ++counts_.existing;
            return;
        }
        // A memo filed under the key of a new client (left behind when a
        // client's name changed) is not replaced without --update either.
        if (!client && memo && entry.hasMemo && !options_.update && memo->bytes != entry.memo.bytes) {
            out_ << lineText(row.line) << "skipped: a memo is filed under " << keyText(key)
                 << " already (--update replaces it)\n";
            ++counts_.existing;
            return;
        }
        size_t first = changes.size();
        if (!client)
            changes.push_back({Kind::AddClient, {}, entry.client.bytes});
        else if (client->bytes != entry.client.bytes)
            changes.push_back({Kind::UpdateClient, client->bytes, entry.client.bytes});
        if (entry.hasMemo && !memo)
            changes.push_back({Kind::AddMemo, {}, entry.memo.bytes});
        else if (entry.hasMemo && memo->bytes != entry.memo.bytes)
            changes.push_back({Kind::UpdateMemo, memo->bytes, entry.memo.bytes});
        if (changes.size() == first)
            ++counts_.unchanged;
        else if (client)
            ++counts_.updated;
        else
            ++counts_.added;
    }

    OfficeFiles& files_;
    const ImportOptions& options_;
    ImportLogWriter* log_;
    std::ostream& out_;
    std::ostream& err_;
    KeyLines keyLines_;
    std::vector<PendingRow> pending_;
    size_t rows_ = 0;
    Counts counts_;
    bool made_ = false;
    bool failed_ = false;
};

std::string sourceText(const ImportLogInfo& log) {
    return (log.source.empty() ? "an import" : "the import of " + log.source) + " (" + log.path.string() + ")";
}

// Takes back an import that was cut off, held so that no other program
// takes it back at the same time; `out` gets what became of it.
bool takeBackCutOff(const ImportLogInfo& log, OfficeFiles& files, std::ostream& out, std::ostream& err) {
    TakeBackCounts counts = takeBack(files, log.path, false, out, err);
    if (counts.failed || !endImportLog(log.path, ImportEnd::TakenBack)) {
        out << sourceText(log) << " was cut off and could not be taken back whole now; it is taken back at "
            << "the next run of meridock or meridock-io\n";
        return false;
    }
    if (counts.takenBack == 0 && counts.left == 0)
        out << sourceText(log) << " was cut off before it changed anything; nothing to take back\n";
    else
        out << sourceText(log) << " was cut off; it was taken back: " << takeBackSummary(counts, false, true)
            << '\n';
    return true;
}

void removeLog(const fs::path& log) {
    std::error_code ignored;
    fs::remove(log, ignored);
    fs::remove(log.parent_path(), ignored);  // only when it is empty
}

}  // namespace

int runImport(ImportText& text, const ImportOptions& options, const Settings& settings, std::ostream& out,
              std::ostream& err) {
    // The log comes first: whenever the import is stopped, the next run
    // finds it.
    ImportLogWriter log;
    if (!options.dryRun) {
        std::string error;
        if (!log.create(options.sourceName, error)) {
            err << "meridock-io: " << error << "; nothing was imported\n";
            return kNothingDone;
        }
    }
    auto nothingImported = [&](const std::string& why) {
        if (!options.dryRun) removeLog(log.path());
        err << "meridock-io: " << why << "; nothing was imported\n";
        return kNothingDone;
    };
    std::unique_ptr<ImportSource> source;
    if (options.format == ExchangeFormat::Csv) {
        std::string error;
        source = csvSource(text.view(), options.mapping, error);
        if (!source) return nothingImported(error);
    } else {
        source = vcardSource(text.view());
    }
    size_t notesShown = source->notes.size();
    for (const std::string& note : source->notes) out << "note: " << note << '\n';

    OfficeFiles files(settings);
    if (auto failure = files.open(OfficeFiles::Missing::TakeAsEmpty)) return nothingImported(*failure);

    Importer importer(files, options, &log, out, err);
    std::variant<SourceRow, SourceProblem> item;
    bool refused = false;
    while (!refused && source->next(item)) {
        importer.add(item);
        if (importer.failed()) {
            err << "meridock-io: there is no room for a temporary file of the keys read";
            refused = true;
            break;
        }
        if (importer.full()) {
            refused = !importer.flush();
            text.doneBefore(source->offset());
        }
    }
    if (!refused) refused = !importer.flush();
    // Notes the source knows only at the end of the file.
    for (size_t i = notesShown; i < source->notes.size(); ++i) out << "note: " << source->notes[i] << '\n';
    if (refused) {
        if (!importer.madeChanges()) {
            removeLog(log.path());
            err << "; nothing was imported\n";
            return kNothingDone;
        }
        std::ostringstream report;
        TakeBackCounts counts = takeBack(files, log.path(), false, report, err);
        if (!counts.failed && log.end(ImportEnd::TakenBack, source->notes))
            err << "; the import was taken back, nothing was imported\n";
        else
            err << "; the import could not be taken back whole now: the next run of meridock or meridock-io "
                   "takes it back\n";
        return kNothingDone;
    }
    const Counts& counts = importer.counts();
    bool unfinishedLog = false;
    if (!options.dryRun) {
        if (!importer.madeChanges()) {
            removeLog(log.path());
        } else if (log.end(ImportEnd::Done, source->notes)) {
            out << "log: " << log.path().string() << '\n';
        } else {
            // A log without its end reads as an import cut off, which the next
            // run would take back: the import stays, without its log.
            unfinishedLog = true;
            removeLog(log.path());
            err << "meridock-io: the import log could not be finished"
                << (fs::exists(log.path()) ? "; the next run of meridock or meridock-io takes this import back\n"
                                           : " and is removed; the import stays but cannot be undone\n");
        }
    }
    out << (options.dryRun ? "dry run, nothing changed: " : "") << count(counts.added, "client", "clients")
        << (options.dryRun ? " would be added, " : " added, ") << counts.updated
        << (options.dryRun ? " would be updated, " : " updated, ") << counts.existing
        << " existing left as they are, " << counts.unchanged << " already as imported, "
        << count(counts.bad, "row", "rows") << " skipped\n";
    return counts.bad > 0 || unfinishedLog ? kDoneWithProblems : kDone;
}

int runUndo(bool dryRun, const Settings& settings, std::ostream& out, std::ostream& err) {
    std::string error;
    std::vector<ImportLogInfo> logs = importLogs(error);
    if (!error.empty()) {
        err << "meridock-io: " << error << "; nothing was undone\n";
        return kNothingDone;
    }
    auto newest = std::find_if(logs.rbegin(), logs.rend(), [](const ImportLogInfo& log) {
        return log.end == ImportEnd::Done || log.end == ImportEnd::CutOff;
    });
    if (newest == logs.rend()) {
        err << "meridock-io: there is no import to undo\n";
        return kNothingDone;
    }
    const ImportLogInfo& log = *newest;
    bool cutOff = log.end == ImportEnd::CutOff;
    HeldImportLog held;
    if (cutOff && !held.hold(log.path)) {
        err << "meridock-io: " << sourceText(log) << " is still running; nothing was undone\n";
        return kNothingDone;
    }
    OfficeFiles files(settings);
    if (auto failure = files.open(OfficeFiles::Missing::Refuse)) {
        err << "meridock-io: " << *failure << "; nothing was undone\n";
        return kNothingDone;
    }
    out << "undoing " << log.path.string() << (log.source.empty() ? "" : " (" + log.source + ")")
        << (cutOff ? ", an import that was cut off" : "") << '\n';
    TakeBackCounts counts = takeBack(files, log.path, dryRun, out, err);
    // Not marked, the log is found again; what it lists is taken back already.
    const bool unmarked =
        !dryRun && !counts.failed && !endImportLog(log.path, cutOff ? ImportEnd::TakenBack : ImportEnd::Undone);
    if (unmarked) err << "meridock-io: the import log could not be marked; its changes are taken back\n";
    out << (dryRun ? "dry run, nothing changed: " : "") << takeBackSummary(counts, dryRun, cutOff) << '\n';
    if (counts.failed) return kNothingDone;
    return counts.left > 0 || unmarked ? kDoneWithProblems : kDone;
}

CutOffImports takeBackCutOffImports(const Settings& settings, std::ostream& out) {
    CutOffImports result;
    // A file that does not read as a log is no import of ours: it is left to --undo to report.
    std::string notALog;
    std::vector<ImportLogInfo> logs = importLogs(notALog);
    for (const ImportLogInfo& listed : logs) {
        if (listed.end != ImportEnd::CutOff) continue;
        HeldImportLog held;
        if (!held.hold(listed.path)) continue;  // its import is running
        // Held, it may have ended meanwhile.
        std::string ignored;
        std::vector<ImportLogInfo> now = importLogs(ignored);
        auto log = std::find_if(now.begin(), now.end(), [&](const ImportLogInfo& l) { return l.path == listed.path; });
        if (log == now.end() || log->end != ImportEnd::CutOff) continue;
        OfficeFiles files(settings);
        if (auto failure = files.open(OfficeFiles::Missing::TakeAsEmpty)) {
            out << sourceText(*log) << " was cut off and cannot be taken back now (" << *failure << ")\n";
            result.failed = true;
            continue;
        }
        std::ostringstream errors;
        if (takeBackCutOff(*log, files, out, errors))
            ++result.takenBack;
        else
            result.failed = true;
        out << errors.str();
    }
    return result;
}

}  // namespace meridock
