#include "io/command.h"

#include <fstream>
#include <sstream>

#include "io/backup.h"
#include "io/birthdays.h"
#include "io/duplicates.h"
#include "io/office_files.h"
#include "io/output_file.h"
#include "services/base/clock.h"

namespace meridock {

const char* const kIoUsage =
    "usage: meridock-io [--folder DIR] COMMAND\n"
    "works on the client file MERIDOCK.DAT and the memo file MERIMEMO.DAT of the folder\n"
    "(the current directory unless --folder says), beside the meridock sessions that use them.\n"
    "\n"
    "  export [--format csv|vcard] [--select all|individuals|companies] [--output FILE]\n"
    "         [--spreadsheet] [--raw-cells]\n"
    "      CSV (UTF-8, a header of the field names) or vCard 4.0, to FILE or standard output;\n"
    "      --spreadsheet: a byte-order mark, ZIP and BIRTH-DATE as text cells; --raw-cells:\n"
    "      cells that begin with = + - @ as stored, without the guarding apostrophe\n"
    "  import FILE [--format csv|vcard] [--map FIELD=Column[+Column]]... [--columns F1,F2,...]\n"
    "              [--kind individual|company] [--update] [--dry-run]\n"
    "      CSV with a header row (field names, or columns named by --map), or without one\n"
    "      (--columns gives the field of each column); vCard 2.1, 3.0 or 4.0 (.vcf). A client\n"
    "      whose SORT-KEY exists is left as it is unless --update. Every import is logged.\n"
    "  import --undo [--dry-run]\n"
    "      takes back the last import: removes what it added, puts back what it replaced\n"
    "  duplicates\n"
    "      clients that are probably the same person or company\n"
    "  birthdays [--next N]\n"
    "      individuals whose birthday falls in the next N days (30 unless given)\n"
    "  copy --to CONNECTION | copy --from CONNECTION\n"
    "      the client and memo files to the PostgreSQL server the libpq connection string\n"
    "      names, or from it into this folder's files; only into files without clients\n"
    "  backup FOLDER\n"
    "      a copy of the client and memo files, the configuration and the letters in FOLDER\n"
    "      (new or empty), made while the office works\n"
    "\n"
    "fields: SORT-KEY TITLE NAME SUFFIX SALUTATION-NAME ADDRESS-1 ADDRESS-2 CITY STATE ZIP\n"
    "        HOME-PHONE WORK-PHONE COMMENT BIRTH-DATE CONTACT RECORD-TYPE MEMO-LINE-1..8,\n"
    "        and for import MEMO (the memo as one text); RECORD-TYPE is CO or empty\n"
    "exit: 0 done, 1 done but rows were reported and left out, 2 nothing done\n";

namespace {

bool endsWithIgnoringCase(const std::string& text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != tail[i]) return false;
    }
    return true;
}

// Takes back the imports found cut off, reporting each on `err`; false when
// the command must not go on: an import cut off could not be taken back and
// the command would change the files, or the command is the undo that taking
// back just did.
bool tookBackCutOffImports(const IoCommand& command, const Settings& settings, std::ostream& out,
                           std::ostream& err, int& exitCode) {
    std::ostringstream report;
    CutOffImports cutOff = takeBackCutOffImports(settings, report);
    std::istringstream lines(report.str());
    for (std::string line; std::getline(lines, line);) err << "meridock-io: " << line << '\n';
    bool changes = command.verb == IoCommand::Verb::Import || command.verb == IoCommand::Verb::Undo;
    if (cutOff.failed && changes && !command.import.dryRun) {
        err << "meridock-io: nothing was " << (command.verb == IoCommand::Verb::Import ? "imported" : "undone")
            << " while an import that was cut off is not taken back\n";
        exitCode = kNothingDone;
        return false;
    }
    if (command.verb == IoCommand::Verb::Undo && cutOff.takenBack > 0) {
        out << "the import that was cut off is taken back; nothing more was undone (import --undo again takes "
               "back the one before it)\n";
        exitCode = kDone;
        return false;
    }
    return true;
}

std::chrono::year_month_day todayOf(const Clock& clock) {
    std::string digits = clock.systemDateFullYear();  // YYYYMMDD
    return {std::chrono::year{std::stoi(digits.substr(0, 4))},
            std::chrono::month{unsigned(std::stoi(digits.substr(4, 2)))},
            std::chrono::day{unsigned(std::stoi(digits.substr(6, 2)))}};
}

// Opens the files for reading out of them; the entries, or empty after
// reporting why not.
std::optional<std::vector<ClientEntry>> readEntries(const Settings& settings, std::ostream& err) {
    OfficeFiles files(settings);
    if (auto failure = files.open(OfficeFiles::Missing::Refuse)) {
        err << "meridock-io: " << *failure << '\n';
        return std::nullopt;
    }
    return files.readAll();
}

int runExport(const IoCommand& command, const Clock& clock, const Settings& settings, std::ostream& out,
              std::ostream& err) {
    if (!command.file.empty()) {
        if (auto own = protectedOutput(command.file)) {
            err << "meridock-io: " << command.file << " is " << *own
                << "; an export never takes the place of meridock's own files, nothing was written\n";
            return kNothingDone;
        }
    }
    auto entries = readEntries(settings, err);
    if (!entries) return kNothingDone;
    std::vector<ClientEntry> chosen = selectEntries(std::move(*entries), command.selection);
    std::string text = command.format == ExchangeFormat::Csv
                           ? exportCsv(chosen, command.exportOptions)
                           : exportVcards(chosen, int(todayOf(clock).year()), command.exportOptions);
    if (command.file.empty()) {
        out << text;
        return kDone;
    }
    if (auto failure = writeWholeFile(command.file, text)) {
        err << "meridock-io: " << *failure << "; nothing was written\n";
        return kNothingDone;
    }
    out << chosen.size() << (chosen.size() == 1 ? " client" : " clients") << " written to " << command.file << '\n';
    return kDone;
}

}  // namespace

std::optional<IoCommand> parseIoCommand(const std::vector<std::string>& args, std::string& error) {
    IoCommand command;
    bool formatGiven = false;
    std::optional<IoCommand::Verb> verb;
    auto fail = [&](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            command.verb = IoCommand::Verb::Help;
            return command;
        }
        if (arg == "--folder" || arg == "--format" || arg == "--select" || arg == "--output" || arg == "--map" ||
            arg == "--columns" || arg == "--kind" || arg == "--next" || arg == "--to" || arg == "--from") {
            std::optional<std::string> given = value();
            if (!given) return fail(arg + " needs a value");
            if (arg == "--folder") {
                command.folder = *given;
            } else if (arg == "--format") {
                if (*given != "csv" && *given != "vcard") return fail("--format is csv or vcard");
                command.format = *given == "csv" ? ExchangeFormat::Csv : ExchangeFormat::Vcard;
                formatGiven = true;
            } else if (arg == "--select") {
                if (*given == "all") command.selection = ExportSelection::All;
                else if (*given == "individuals") command.selection = ExportSelection::Individuals;
                else if (*given == "companies") command.selection = ExportSelection::Companies;
                else return fail("--select is all, individuals or companies");
            } else if (arg == "--output") {
                command.file = *given;
            } else if (arg == "--to" || arg == "--from") {
                if (verb != IoCommand::Verb::Copy || !command.server.empty())
                    return fail("copy goes with one of --to and --from");
                command.copy = arg == "--to" ? CopyDirection::ToServer : CopyDirection::FromServer;
                command.server = *given;
            } else if (arg == "--map") {
                if (auto problem = command.import.mapping.addMapping(*given)) return fail(*problem);
            } else if (arg == "--columns") {
                if (auto problem = command.import.mapping.setColumns(*given)) return fail(*problem);
            } else if (arg == "--kind") {
                if (*given != "individual" && *given != "company") return fail("--kind is individual or company");
                command.import.kind = *given == "company" ? DefaultKind::Company : DefaultKind::Individual;
            } else {
                char* end = nullptr;
                long days = std::strtol(given->c_str(), &end, 10);
                if (given->empty() || *end != '\0' || days < 1 || days > 366)
                    return fail("--next is a number of days from 1 to 366");
                command.days = int(days);
            }
        } else if (arg == "--spreadsheet") {
            command.exportOptions.forSpreadsheet = true;
        } else if (arg == "--raw-cells") {
            command.exportOptions.rawCells = true;
        } else if (arg == "--update") {
            command.import.update = true;
        } else if (arg == "--dry-run") {
            command.import.dryRun = true;
        } else if (arg == "--undo") {
            if (verb != IoCommand::Verb::Import) return fail("--undo goes with import");
            verb = IoCommand::Verb::Undo;
        } else if (arg.starts_with("-")) {
            return fail("unknown option " + arg);
        } else if (!verb) {
            if (arg == "export") verb = IoCommand::Verb::Export;
            else if (arg == "import") verb = IoCommand::Verb::Import;
            else if (arg == "duplicates") verb = IoCommand::Verb::Duplicates;
            else if (arg == "birthdays") verb = IoCommand::Verb::Birthdays;
            else if (arg == "copy") verb = IoCommand::Verb::Copy;
            else if (arg == "backup") verb = IoCommand::Verb::Backup;
            else if (arg == "help") verb = IoCommand::Verb::Help;
            else return fail("unknown command " + arg);
        } else if ((verb == IoCommand::Verb::Import || verb == IoCommand::Verb::Backup) && command.file.empty()) {
            command.file = arg;
        } else {
            return fail("unexpected argument " + arg);
        }
    }
    if (!verb) return fail("no command given");
    command.verb = *verb;
    if (command.verb == IoCommand::Verb::Import && command.file.empty()) return fail("import needs a file");
    if (command.verb == IoCommand::Verb::Copy && command.server.empty())
        return fail("copy needs --to CONNECTION or --from CONNECTION");
    if (command.verb == IoCommand::Verb::Backup && command.file.empty()) return fail("backup needs a folder");
    if (command.verb == IoCommand::Verb::Undo && !command.file.empty())
        return fail("import --undo takes no file");
    if (command.verb == IoCommand::Verb::Import && !formatGiven &&
        (endsWithIgnoringCase(command.file, ".vcf") || endsWithIgnoringCase(command.file, ".vcard")))
        command.format = ExchangeFormat::Vcard;
    command.import.format = command.format;
    command.import.sourceName = command.file;
    return command;
}

int runIoCommand(const IoCommand& command, const Clock& clock, const Settings& settings, std::ostream& out,
                 std::ostream& err) {
    int exitCode = kDone;
    if (command.verb != IoCommand::Verb::Help && !tookBackCutOffImports(command, settings, out, err, exitCode))
        return exitCode;
    switch (command.verb) {
        case IoCommand::Verb::Help:
            out << kIoUsage;
            return kDone;
        case IoCommand::Verb::Export:
            return runExport(command, clock, settings, out, err);
        case IoCommand::Verb::Import: {
            ImportText text;
            if (!text.load(command.file)) {
                err << "meridock-io: " << command.file << " cannot be read; nothing was imported\n";
                return kNothingDone;
            }
            return runImport(text, command.import, settings, out, err);
        }
        case IoCommand::Verb::Undo:
            return runUndo(command.import.dryRun, settings, out, err);
        case IoCommand::Verb::Duplicates: {
            auto entries = readEntries(settings, err);
            if (!entries) return kNothingDone;
            out << duplicateReport(findDuplicates(*entries));
            return kDone;
        }
        case IoCommand::Verb::Copy:
            return runCopy(command.copy, command.server, settings, out, err);
        case IoCommand::Verb::Backup:
            return runBackup(command.file, settings, out, err);
        case IoCommand::Verb::Birthdays: {
            auto entries = readEntries(settings, err);
            if (!entries) return kNothingDone;
            auto today = todayOf(clock);
            out << birthdayReport(upcomingBirthdays(*entries, today, command.days), today, command.days);
            return kDone;
        }
    }
    return kNothingDone;
}

}  // namespace meridock
