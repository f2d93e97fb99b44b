#include "io/import.h"

#include <map>
#include <optional>

#include "io/import_log.h"
#include "io/office_files.h"
#include "services/base/cp437.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

using Kind = ImportChange::Kind;

std::string keyText(std::string_view record) { return cp437ToUtf8(trimRight(record.substr(0, 20))); }

std::string lineText(int line) { return "line " + std::to_string(line) + ": "; }

struct Plan {
    std::vector<ImportChange> changes;
    int added = 0, updated = 0, unchanged = 0, existing = 0, bad = 0;
};

// What the rows would change, row by row against the files and the rows
// before them. Every problem is reported here, before anything is written.
Plan planImport(const ImportSource& source, OfficeFiles& files, const ImportOptions& options,
                std::ostream& out) {
    Plan plan;
    std::map<std::string, int> lineOfKey;
    // Problems of reading and of the values, in the order of the file.
    std::vector<std::pair<int, std::string>> messages;
    for (const SourceProblem& p : source.problems) {
        messages.emplace_back(p.line, "skipped: " + p.message);
        ++plan.bad;
    }
    for (const SourceRow& row : source.rows) {
        for (const std::string& note : row.notes) messages.emplace_back(row.line, "note: " + note);
        std::string problem;
        std::optional<ClientEntry> entry = buildEntry(row.values, options.kind, problem);
        if (!entry) {
            messages.emplace_back(row.line, "skipped: " + problem);
            ++plan.bad;
            continue;
        }
        std::string key(entry->client.sortKey());
        if (auto earlier = lineOfKey.find(key); earlier != lineOfKey.end()) {
            messages.emplace_back(row.line, "skipped: " + keyText(key) + " has the SORT-KEY of line " +
                                                std::to_string(earlier->second));
            ++plan.bad;
            continue;
        }
        lineOfKey.emplace(key, row.line);

        std::optional<ClientRecord> client = files.findClient(key);
        std::optional<MemoRecord> memo = files.findMemo(key);
        if (client && !options.update) {
            messages.emplace_back(row.line, keyText(key) + " exists already; not changed (--update replaces it)");
            ++plan.existing;
            continue;
        }
        // A memo filed under the key of a new client (left behind when a
        // client's name changed) is not replaced without --update either.
        if (!client && memo && entry->hasMemo && !options.update && memo->bytes != entry->memo.bytes) {
            messages.emplace_back(row.line, "skipped: a memo is filed under " + keyText(key) +
                                                " already (--update replaces it)");
            ++plan.existing;
            continue;
        }
        std::vector<ImportChange> changes;
        if (!client)
            changes.push_back({Kind::AddClient, {}, entry->client.bytes, row.line});
        else if (client->bytes != entry->client.bytes)
            changes.push_back({Kind::UpdateClient, client->bytes, entry->client.bytes, row.line});
        if (entry->hasMemo && !memo)
            changes.push_back({Kind::AddMemo, {}, entry->memo.bytes, row.line});
        else if (entry->hasMemo && memo->bytes != entry->memo.bytes)
            changes.push_back({Kind::UpdateMemo, memo->bytes, entry->memo.bytes, row.line});
        if (changes.empty()) {
            ++plan.unchanged;
            continue;
        }
        if (client)
            ++plan.updated;
        else
            ++plan.added;
        plan.changes.insert(plan.changes.end(), changes.begin(), changes.end());
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, message] : messages) out << lineText(line) << message << '\n';
    return plan;
}

IndexedFile& fileOf(OfficeFiles& files, const ImportChange& change) {
    return change.isClient() ? files.clients() : files.memos();
}

FileStatus apply(OfficeFiles& files, const ImportChange& change) {
    IndexedFile& file = fileOf(files, change);
    return change.isUpdate() ? file.rewrite(change.after) : file.write(change.after);
}

std::optional<std::string> current(OfficeFiles& files, const ImportChange& change) {
    std::string_view key = std::string_view(change.after).substr(0, 20);
    if (change.isClient()) {
        auto record = files.findClient(key);
        return record ? std::optional<std::string>(record->bytes) : std::nullopt;
    }
    auto record = files.findMemo(key);
    return record ? std::optional<std::string>(record->bytes) : std::nullopt;
}

// Takes one change back: the record added is removed, the record replaced
// put back, but only while the record is still as the import left it.
enum class TakenBack { Done, AlreadyGone, ChangedSince, Failed };
TakenBack takeBack(OfficeFiles& files, const ImportChange& change, bool dryRun) {
    std::optional<std::string> now = current(files, change);
    if (!now) return change.isUpdate() ? TakenBack::ChangedSince : TakenBack::AlreadyGone;
    if (*now != change.after) return TakenBack::ChangedSince;
    if (dryRun) return TakenBack::Done;
    IndexedFile& file = fileOf(files, change);
    FileStatus status = change.isUpdate() ? file.rewrite(change.before) : file.deleteRecord(change.after);
    return status.ok() ? TakenBack::Done : TakenBack::Failed;
}

std::string describe(const ImportChange& change) {
    std::string key = keyText(change.after);
    switch (change.kind) {
        case Kind::AddClient: return "add the client " + key;
        case Kind::UpdateClient: return "replace the client " + key;
        case Kind::AddMemo: return "add the memo of " + key;
        case Kind::UpdateMemo: return "replace the memo of " + key;
    }
    return {};
}

std::string count(int n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

int runImport(std::string_view text, const ImportOptions& options, std::ostream& out, std::ostream& err) {
    ImportSource source;
    if (options.format == ExchangeFormat::Csv) {
        std::string error;
        auto csv = csvSource(text, options.mapping, error);
        if (!csv) {
            err << "meridock-io: " << error << "; nothing was imported\n";
            return kNothingDone;
        }
        source = std::move(*csv);
    } else {
        source = vcardSource(text);
    }
    for (const std::string& note : source.notes) out << "note: " << note << '\n';

    // A folder without files gets them only when something is imported.
    OfficeFiles files;
    if (auto failure = files.open(OfficeFiles::Missing::TakeAsEmpty)) {
        err << "meridock-io: " << *failure << "; nothing was imported\n";
        return kNothingDone;
    }
    Plan plan = planImport(source, files, options, out);
    if (!options.dryRun && !plan.changes.empty() && !files.isOpen()) {
        if (auto failure = files.open(OfficeFiles::Missing::Create)) {
            err << "meridock-io: " << *failure << "; nothing was imported\n";
            return kNothingDone;
        }
    }
    if (options.dryRun) {
        for (const ImportChange& change : plan.changes)
            out << lineText(change.line) << "would " << describe(change) << '\n';
    }

    int result = plan.bad > 0 ? kDoneWithProblems : kDone;
    if (!options.dryRun && !plan.changes.empty()) {
        std::string error;
        auto log = writeImportLog(options.sourceName, plan.changes, error);
        if (!log) {
            err << "meridock-io: " << error << "; nothing was imported\n";
            return kNothingDone;
        }
        for (size_t made = 0; made < plan.changes.size(); ++made) {
            FileStatus status = apply(files, plan.changes[made]);
            if (status.ok()) continue;
            err << "meridock-io: line " << plan.changes[made].line << ": the files refused to "
                << describe(plan.changes[made]) << " (status " << status.text() << ")";
            bool restored = true;
            for (size_t back = made; back-- > 0;)
                restored = takeBack(files, plan.changes[back], false) == TakenBack::Done && restored;
            if (restored && markImportLog(*log, "undone")) {
                err << "; the import was taken back, nothing was imported\n";
            } else {
                err << "; the import could not be taken back whole: run import --undo\n";
            }
            return kNothingDone;
        }
        markImportLog(*log, "done");
        out << "log: " << log->string() << '\n';
    }
    out << (options.dryRun ? "dry run, nothing changed: " : "") << count(plan.added, "client", "clients")
        << (options.dryRun ? " would be added, " : " added, ") << plan.updated
        << (options.dryRun ? " would be updated, " : " updated, ") << plan.existing
        << " existing left as they are, " << plan.unchanged << " already as imported, "
        << count(plan.bad, "row", "rows") << " skipped\n";
    return result;
}

int runUndo(bool dryRun, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<ImportLog> log = latestImportLog(error);
    if (!log) {
        if (!error.empty())
            err << "meridock-io: " << error << "; nothing was undone\n";
        else
            err << "meridock-io: there is no import to undo\n";
        return kNothingDone;
    }
    OfficeFiles files;
    if (auto failure = files.open(OfficeFiles::Missing::Refuse)) {
        err << "meridock-io: " << *failure << "; nothing was undone\n";
        return kNothingDone;
    }
    out << "undoing " << log->path.string() << (log->source.empty() ? "" : " (" + log->source + ")")
        << (log->done ? "" : ", an import that was cut off") << '\n';
    int takenBack = 0, left = 0;
    bool failed = false;
    for (auto it = log->changes.rbegin(); it != log->changes.rend(); ++it) {
        switch (takeBack(files, *it, dryRun)) {
            case TakenBack::Done:
                ++takenBack;
                if (dryRun) out << "would take back: " << describe(*it) << '\n';
                break;
            case TakenBack::AlreadyGone:
                break;
            case TakenBack::ChangedSince:
                ++left;
                out << keyText(it->after) << (it->isClient() ? "" : " (memo)")
                    << " was changed since the import; left as it is\n";
                break;
            case TakenBack::Failed:
                failed = true;
                err << "meridock-io: the files refused to take back: " << describe(*it) << '\n';
                break;
        }
    }
    if (!dryRun && !failed) markImportLog(log->path, "undone");
    out << (dryRun ? "dry run, nothing changed: " : "") << count(takenBack, "change", "changes")
        << (dryRun ? " would be taken back, " : " taken back, ") << left << " left as they are\n";
    if (failed) return kNothingDone;
    return left > 0 ? kDoneWithProblems : kDone;
}

}  // namespace meridock
