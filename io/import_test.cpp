#include "io/import.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "io/command.h"
#include "io/import_log.h"
#include "io/io_fixture.h"
#include "services/base/clock.h"
#include "services/files/file_hold.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::individual;

struct Outcome {
    int code;
    std::string out, err;
};

Outcome import(std::string_view text, ImportOptions options = {}) {
    std::ostringstream out, err;
    ImportText source{std::string(text)};
    int code = runImport(source, options, kDefaults, out, err);
    return {code, out.str(), err.str()};
}

Outcome undo(bool dryRun = false) {
    std::ostringstream out, err;
    int code = runUndo(dryRun, kDefaults, out, err);
    return {code, out.str(), err.str()};
}

std::string nameOf(const std::string& record) { return std::string(trimRight(ClientRecord{record}.get(client::kName))); }

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const std::string& r : testing::clientRecords()) out.push_back(nameOf(r));
    return out;
}

// A file from another program: its own header names, mapped on the command
// line; a quoted comma, a line break in the notes, a UTF-8 name, a bad row.
constexpr std::string_view kForeignCsv =
    "Full Name,Street,Town,St,Postal Code,Phone,Notes\r\n"
    "\"Public, John Q.\",12 Elm St,Lakeview,OH,44001,555-0101,\r\n"
    "Ann Lee,\"4 Oak Ave, Suite 2\",Lakeview,OH,44001,555-0102,\"Two cars.\r\nCall after 5.\"\r\n"
    "Ren\xC3\xA9" "e Mu\xC3\xB1oz,1 Calle Mayor,Montr\xC3\xA9" "al,QC,H2X 1Y4,,\r\n"
    "Bob Ray,9 Pine Rd,Springfield,Illinois,62701,555-0103,\r\n"
    "Cy Young,3 Ash Ct,Lakeview,OH,44001,555-0104,\r\n";

ImportOptions foreignMapping() {
    ImportOptions options;
    for (const char* mapping : {"NAME=Full Name", "ADDRESS-1=Street", "CITY=Town", "STATE=St", "ZIP=Postal Code",
                                "HOME-PHONE=Phone", "MEMO=Notes"})
        EXPECT_EQ(options.mapping.addMapping(mapping), std::nullopt);
    options.sourceName = "contacts.csv";
    return options;
}

TEST(ImportTest, ACsvFromAnotherProgramWithABadRow) {
    testing::OfficeFolder folder;
    Outcome result = import(kForeignCsv, foreignMapping());
    EXPECT_EQ(result.code, kDoneWithProblems);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "line 6: skipped: STATE is longer than 2 characters\n"
              "log: IMPORTS/IMPORT0001.LOG\n"
              "4 clients added, 0 updated, 0 existing left as they are, 0 already as imported, 1 row skipped\n");
    // "Public, John Q." is a name whose last word is "Q.".
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann Lee", "Ren\x82" "e Mu\xA4oz", "Public, John Q.", "Cy Young"}));
    std::vector<std::string> clients = testing::clientRecords();
    ClientRecord ann{clients[0]};
    EXPECT_EQ(ann.sortKey(), "LEE ANN             ");
    EXPECT_EQ(ann.get(client::kAddress1), padRight("4 Oak Ave, Suite 2", 30));
    EXPECT_EQ(ann.get(client::kBirthDate), "000000");
    ClientRecord renee{clients[1]};
    EXPECT_EQ(renee.get(client::kCity), padRight("Montr\x82" "al", 20));
    EXPECT_EQ(renee.get(client::kZip), padRight("H2X 1Y4", 10));
    std::vector<std::string> memos = testing::memoRecords();
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0], padRight("LEE ANN", 20) + padRight("Two cars.", 60) + padRight("Call after 5.", 60) +
                            std::string(6 * 60, ' '));
}

TEST(ImportTest, HeaderNamesAndJoinedColumns) {
    testing::OfficeFolder folder;
    ImportOptions options;
    ASSERT_EQ(options.mapping.addMapping("NAME=First+Last"), std::nullopt);
    Outcome result = import("First,Last,zip,Email\n John ,Smith,44001,js@example.com\nMary,,44002,\n", options);
    EXPECT_EQ(result.code, kDone) << result.out << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "note: the column \"Email\" is not used");
    EXPECT_EQ(names(), (std::vector<std::string>{"Mary", "John Smith"}));
}

TEST(ImportTest, ColumnsByPositionForAFileWithoutAHeader) {
    testing::OfficeFolder folder;
    ImportOptions options;
    options.kind = DefaultKind::Company;
    ASSERT_EQ(options.mapping.setColumns("NAME,,ZIP"), std::nullopt);
    Outcome result = import("The Globe,ignored,44001\nAcme,x,44002\n", options);
    EXPECT_EQ(result.code, kDone) << result.out << result.err;
    std::vector<std::string> clients = testing::clientRecords();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(ClientRecord{clients[1]}.sortKey(), "GLOBE               ");
    EXPECT_TRUE(ClientRecord{clients[1]}.isCompany());
}

TEST(ImportTest, AMappingThatDoesNotFitTheFileImportsNothing) {
    struct Case {
        const char* mapping;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"NAME=Who", "Name,Zip\nAnn,1\n", "meridock-io: the mapping of NAME names the column \"Who\", which the header does not have; nothing was imported\n"},
        {nullptr, "Full Name,Zip\nAnn,1\n", "meridock-io: no column gives the NAME (name one with --map NAME=Column); nothing was imported\n"},
        {nullptr, "Name,NAME\nAnn,Bob\n", "meridock-io: two columns are named NAME; nothing was imported\n"},
        {nullptr, "", "meridock-io: the file has no header row; nothing was imported\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testing::OfficeFolder folder;
        ImportOptions options;
        if (c.mapping) {
            ASSERT_EQ(options.mapping.addMapping(c.mapping), std::nullopt);
        }
        Outcome result = import(c.text, options);
        EXPECT_EQ(result.code, kNothingDone);
        EXPECT_EQ(result.err, c.error);
        EXPECT_FALSE(folder.exists("MERIDOCK.DAT"));
    }
}

TEST(ImportTest, AFileOfBadRowsLeavesTheFolderAsItWas) {
    testing::OfficeFolder folder;
    Outcome result = import("NAME,STATE\nAnn Lee,Ohio\n");
    EXPECT_EQ(result.code, kDoneWithProblems);
    EXPECT_EQ(result.out,
              "line 2: skipped: STATE is longer than 2 characters\n"
              "0 clients added, 0 updated, 0 existing left as they are, 0 already as imported, 1 row skipped\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(ImportTest, RowsOfTheWrongWidthAndRepeatedKeysAreSkipped) {
    testing::OfficeFolder folder;
    Outcome result = import("NAME,ZIP\nAnn Lee,1\nBob Ray\nann lee,2\nCy Young,3,extra\n");
    EXPECT_EQ(result.code, kDoneWithProblems);
    EXPECT_EQ(result.out,
              "line 3: skipped: the row has 1 fields where 2 are expected\n"
              "line 4: skipped: LEE ANN has the SORT-KEY of line 2\n"
              "line 5: skipped: the row has 3 fields where 2 are expected\n"
              "log: IMPORTS/IMPORT0001.LOG\n"
              "1 client added, 0 updated, 0 existing left as they are, 0 already as imported, 3 rows skipped\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann Lee"}));
}

TEST(ImportTest, AnExistingClientIsReportedAndLeftUnlessUpdate) {
    testing::OfficeFolder folder;
    testing::storeEntries({individual({{client::kName, "Ann Lee"}, {client::kZip, "11111"}}, {"old memo"})});
    const std::vector<std::string> before = testing::clientRecords();
    const std::vector<std::string> memosBefore = testing::memoRecords();

    Outcome left = import("NAME,ZIP,MEMO-LINE-1\nANN LEE,22222,new memo\nBob Ray,33333,\n");
    EXPECT_EQ(left.code, kDone);
    EXPECT_EQ(left.out.substr(0, left.out.find('\n')),
              "line 2: LEE ANN exists already; not changed (--update replaces it)");
    EXPECT_EQ(testing::clientRecords()[0], before[0]);
    EXPECT_EQ(testing::memoRecords(), memosBefore);

    ImportOptions update;
    update.update = true;
    Outcome replaced = import("NAME,ZIP,MEMO-LINE-1\nANN LEE,22222,new memo\nBob Ray,33333,\n", update);
    EXPECT_EQ(replaced.code, kDone) << replaced.out << replaced.err;
    EXPECT_EQ(replaced.out,
              "log: IMPORTS/IMPORT0002.LOG\n"
              "0 clients added, 1 updated, 0 existing left as they are, 1 already as imported, 0 rows skipped\n");
    std::vector<std::string> clients = testing::clientRecords();
    EXPECT_EQ(ClientRecord{clients[0]}.get(client::kName), padRight("ANN LEE", 30));
    EXPECT_EQ(ClientRecord{clients[0]}.get(client::kZip), padRight("22222", 10));
    EXPECT_EQ(testing::memoRecords()[0].substr(20, 60), padRight("new memo", 60));

    // Undo puts the replaced client and memo back.
    Outcome undone = undo();
    EXPECT_EQ(undone.code, kDone) << undone.out << undone.err;
    EXPECT_EQ(testing::clientRecords()[0], before[0]);
    EXPECT_EQ(testing::memoRecords(), memosBefore);
}

TEST(ImportTest, ADryRunChangesNothing) {
    testing::OfficeFolder folder;
    ImportOptions dry = foreignMapping();
    dry.dryRun = true;

    // An empty folder stays empty. The reports come in the order of the file.
    Outcome first = import(kForeignCsv, dry);
    EXPECT_EQ(first.code, kDoneWithProblems);
    EXPECT_EQ(first.out,
              "line 2: would add the client Q. PUBLIC, JOHN\n"
              "line 3: would add the client LEE ANN\n"
              "line 3: would add the memo of LEE ANN\n"
              "line 5: would add the client MU\xC3\xB1OZ REN\xC3\xA9" "E\n"
              "line 6: skipped: STATE is longer than 2 characters\n"
              "line 7: would add the client YOUNG CY\n"
              "dry run, nothing changed: 4 clients would be added, 0 would be updated, 0 existing left as they "
              "are, 0 already as imported, 1 row skipped\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    // Files that exist keep every byte.
    testing::storeEntries({individual({{client::kName, "Ann Lee"}})});
    std::string clientFile = folder.read("MERIDOCK.DAT"), memoFile = folder.read("MERIMEMO.DAT");
    ImportOptions dryUpdate = dry;
    dryUpdate.update = true;
    Outcome second = import(kForeignCsv, dryUpdate);
    EXPECT_NE(second.out.find("line 3: would replace the client LEE ANN\n"), std::string::npos) << second.out;
    EXPECT_EQ(folder.read("MERIDOCK.DAT"), clientFile);
    EXPECT_EQ(folder.read("MERIMEMO.DAT"), memoFile);
    EXPECT_FALSE(folder.exists("IMPORTS"));
}

TEST(ImportTest, UndoRemovesExactlyWhatTheImportAdded) {
    testing::OfficeFolder folder;
    testing::storeEntries({individual({{client::kName, "Zed Zulu"}}, {"kept"})});
    const std::vector<std::string> clients = testing::clientRecords();
    const std::vector<std::string> memos = testing::memoRecords();
    ASSERT_EQ(import(kForeignCsv, foreignMapping()).code, kDoneWithProblems);
    ASSERT_EQ(testing::clientRecords().size(), 5u);

    Outcome dry = undo(true);
    EXPECT_EQ(dry.code, kDone);
    EXPECT_NE(dry.out.find("would take back: add the client LEE ANN\n"), std::string::npos) << dry.out;
    EXPECT_EQ(testing::clientRecords().size(), 5u);

    Outcome undone = undo();
    EXPECT_EQ(undone.code, kDone) << undone.err;
    EXPECT_EQ(undone.out,
              "undoing IMPORTS/IMPORT0001.LOG (contacts.csv)\n"
              "5 changes taken back, 0 left as they are\n");
    EXPECT_EQ(testing::clientRecords(), clients);
    EXPECT_EQ(testing::memoRecords(), memos);

    Outcome again = undo();
    EXPECT_EQ(again.code, kNothingDone);
    EXPECT_EQ(again.err, "meridock-io: there is no import to undo\n");
}

TEST(ImportTest, UndoLeavesARecordChangedSinceTheImport) {
    testing::OfficeFolder folder;
    ASSERT_EQ(import("NAME,ZIP\nAnn Lee,1\nBob Ray,2\n").code, kDone);
    {
        ClientRecord ann{testing::clientRecords()[0]};
        ann.set(client::kZip, "99999");
        IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength);
        ASSERT_TRUE(clients.openUpdate().ok());
        ASSERT_TRUE(clients.rewrite(ann.bytes).ok());
    }
    Outcome undone = undo();
    EXPECT_EQ(undone.code, kDoneWithProblems);
    EXPECT_EQ(undone.out,
              "undoing IMPORTS/IMPORT0001.LOG\n"
              "LEE ANN was changed since the import; left as it is\n"
              "1 change taken back, 1 left as they are\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann Lee"}));
}

TEST(ImportTest, VcardsFromAnotherProgram) {
    testing::OfficeFolder folder;
    ImportOptions options;
    options.format = ExchangeFormat::Vcard;
    Outcome result = import(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;;Dr.;PhD\r\nFN:Dr. John Smith PhD\r\n"
        "ADR;TYPE=WORK:;;1 Main St;Town;OH;44001;USA\r\nADR;TYPE=HOME,PREF:;;2 Home Rd\\nApt 3;Town;OH;44002;\r\n"
        "TEL;TYPE=CELL:555-0111\r\nTEL;TYPE=WORK:tel:555-0112\r\nBDAY:1970-03-04\r\n"
        "NOTE:Met at the fair.\r\nEMAIL:js@example.com\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Globe Insurance Brokers\r\nORG:Globe Insurance Brokers;Sales\r\n"
        "TEL:555-0120\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Too Long\r\nBDAY:1970-02-30\r\nEND:VCARD\r\n",
        options);
    EXPECT_EQ(result.code, kDone);
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "line 19: note: BDAY 1970-02-30 is not a date; kept in the memo");
    std::vector<std::string> clients = testing::clientRecords();
    ASSERT_EQ(clients.size(), 3u);
    ClientRecord globe{clients[0]}, tooLong{clients[1]}, smith{clients[2]};
    EXPECT_TRUE(globe.isCompany());
    EXPECT_EQ(globe.get(client::kName), padRight("Globe Insurance Brokers", 30));
    EXPECT_EQ(globe.get(client::kWorkPhone), padRight("555-0120", 12));
    EXPECT_EQ(tooLong.get(client::kBirthDate), "000000");
    EXPECT_EQ(smith.sortKey(), "SMITH JOHN          ");
    EXPECT_EQ(smith.get(client::kTitle), padRight("Dr.", 10));
    EXPECT_EQ(smith.get(client::kName), padRight("John Smith", 30));
    EXPECT_EQ(smith.get(client::kSuffix), padRight("PhD", 12));
    EXPECT_EQ(smith.get(client::kAddress1), padRight("2 Home Rd", 30));
    EXPECT_EQ(smith.get(client::kAddress2), padRight("Apt 3", 30));
    EXPECT_EQ(smith.get(client::kZip), padRight("44002", 10));
    EXPECT_EQ(smith.get(client::kHomePhone), padRight("", 12));  // a cell phone has no field
    EXPECT_EQ(smith.get(client::kWorkPhone), padRight("555-0112", 12));
    EXPECT_EQ(smith.get(client::kBirthDate), "030470");
    EXPECT_EQ(smith.get(client::kBirthYearInFull), "1970");
    std::vector<std::string> memos = testing::memoRecords();
    ASSERT_EQ(memos.size(), 3u);
    auto memoLine = [&](size_t memo, size_t n) { return memos[memo].substr(20 + 60 * (n - 1), 60); };
    EXPECT_EQ(memoLine(0, 1), padRight("Department: Sales", 60));
    EXPECT_EQ(memoLine(1, 1), padRight("Birthday: 1970-02-30", 60));
    EXPECT_EQ(memoLine(2, 1), padRight("Met at the fair.", 60));
    EXPECT_EQ(memoLine(2, 2), padRight("Other address: 1 Main St, Town OH 44001, USA", 60));
    EXPECT_EQ(memoLine(2, 3), padRight("Cell phone: 555-0111", 60));
    EXPECT_EQ(memoLine(2, 4), padRight("E-mail: js@example.com", 60));
}

TEST(ImportTest, FilesUnderRepairAreLeftAlone) {
    testing::OfficeFolder folder;
    testing::storeEntries({individual({{client::kName, "Ann Lee"}})});
    std::string clientFile = folder.read("MERIDOCK.DAT");
    auto repair = std::make_unique<RepairHold>("MERIDOCK.DAT");
    ASSERT_TRUE(repair->held());
    Outcome result = import("NAME\nBob Ray\n");
    EXPECT_EQ(result.code, kNothingDone);
    EXPECT_EQ(result.err,
              "meridock-io: the client file is being repaired; try again when mendfile has finished; "
              "nothing was imported\n");
    repair.reset();
    EXPECT_EQ(folder.read("MERIDOCK.DAT"), clientFile);
    EXPECT_FALSE(folder.exists("IMPORTS"));
    EXPECT_EQ(undo().err, "meridock-io: there is no import to undo\n");
}

// Rows of clients "Person n" with a memo line each, from `first` on.
std::string manyRows(int first, int count, std::string_view note) {
    std::string text = "NAME,ZIP,MEMO-LINE-1\n";
    for (int n = first; n < first + count; ++n)
        text += "Person" + std::to_string(n) + " Sample,44001," + std::string(note) + std::to_string(n) + "\n";
    return text;
}

struct FilesNow {
    std::vector<std::string> clients, memos;
    bool operator==(const FilesNow&) const = default;
};
FilesNow filesNow() { return {testing::clientRecords(), testing::memoRecords()}; }

Outcome command(const std::vector<std::string>& args) {
    std::string error;
    std::optional<IoCommand> parsed = parseIoCommand(args, error);
    EXPECT_TRUE(parsed) << error;
    std::ostringstream out, err;
    Clock clock;
    int code = runIoCommand(*parsed, clock, kDefaults, out, err);
    return {code, out.str(), err.str()};
}

// Imports in a child process killed after `delay`; true when the kill came
// before the import ended.
// With `once`, the delay counts from when that file is there.
bool importKilledAfter(std::string_view text, const ImportOptions& options, std::chrono::microseconds delay,
                       const char* once = nullptr) {
    pid_t child = fork();
    if (child == 0) {
        std::ostringstream out, err;
        ImportText source{std::string(text)};
        _exit(runImport(source, options, kDefaults, out, err));
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (once && !std::filesystem::exists(once) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

// A vCard file is read a piece at a time: cards across the pieces keep their
// lines, and a bad card far into the file is reported on its own line.
TEST(ImportTest, ALongVcardFileReadsAsAShortOne) {
    testing::OfficeFolder folder;
    std::string text;
    int line = 1, badLine = 0;
    for (int n = 0; n < 4000; ++n) {
        std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Person" + std::to_string(n) +
                           " Sample\r\nNOTE:a note that is long enough to be folded over two lines of the\r\n"
                           "  card as the standard folds them\r\nEND:VCARD\r\n";
        if (n == 3500) {
            card = "BEGIN:VCARD\r\nVERSION:9.9\r\nFN:Bad Card\r\nEND:VCARD\r\n";
            badLine = line;
        }
        text += card;
        line += int(std::count(card.begin(), card.end(), '\n'));
    }
    ASSERT_GT(text.size(), 600u * 1024);
    ImportOptions options;
    options.format = ExchangeFormat::Vcard;
    Outcome result = import(text, options);
    EXPECT_EQ(result.code, kDoneWithProblems) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              "line " + std::to_string(badLine) + ": skipped: vCard version 9.9 is not read (2.1, 3.0 and 4.0 are)");
    std::vector<std::string> memos = testing::memoRecords();
    EXPECT_EQ(testing::clientRecords().size(), 3999u);
    ASSERT_EQ(memos.size(), 3999u);
    // Every folded NOTE whole, wherever the pieces were cut.
    const std::string note = padRight("a note that is long enough to be folded over two lines of", 60) +
                             padRight("the card as the standard folds them", 60);
    for (const std::string& memo : memos) ASSERT_EQ(memo.substr(20, 120), note);
}

// An import killed at any moment: the next run of meridock-io takes it back
// from its log and says so, and the files are exactly as before it (or, when
// the kill came after its end, exactly as after it); never a client without
// its memo. The --undo that follows takes back this import, never the one
// before it.
TEST(ImportTest, AnImportKilledAtAnyMomentIsTakenBackWhole) {
    testing::OfficeFolder folder;
    testing::storeEntries({individual({{client::kName, "Zed Zulu"}}, {"kept"})});
    ImportOptions options;
    options.update = true;
    options.sourceName = "earlier.csv";
    ASSERT_EQ(import(manyRows(0, 20, "earlier "), options).code, kDone);
    const FilesNow before = filesNow();
    // The import killed: half of it replaces the earlier clients and memos, half adds.
    const std::string text = manyRows(10, 20000, "new ");
    options.sourceName = "big.csv";

    // The kills spread over the time a whole import takes here and now.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(import(text, options).code, kDone);
    auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(command({"import", "--undo"}).code, kDone);
    ASSERT_EQ(filesNow(), before);
    const double fractions[] = {0, 0.001, 0.01, 0.03, 0.08, 0.15, 0.25, 0.4, 0.55, 0.7, 0.85, 1.0};
    int takenBackMidway = 0;
    for (double fraction : fractions) {
        auto delay = std::chrono::microseconds(long(double(whole.count()) * fraction));
        SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " microseconds");
        bool killed = importKilledAfter(text, options, delay);
        // A kill after the import's end (on its way out) finds it whole.
        std::string ignored;
        std::vector<ImportLogInfo> logs = importLogs(ignored);
        bool ended = !logs.empty() && logs.back().source == "big.csv" && logs.back().end == ImportEnd::Done;
        Outcome next = command({"birthdays"});
        EXPECT_EQ(next.code, kDone) << next.err;
        if (!killed || ended) {
            // It ended first: whole, and undone for the next round.
            EXPECT_EQ(filesNow().clients.size(), 20011u);
            EXPECT_EQ(filesNow().memos.size(), 20011u);
            EXPECT_EQ(command({"import", "--undo"}).code, kDone);
            EXPECT_EQ(filesNow(), before);
            continue;
        }
        EXPECT_EQ(filesNow(), before) << next.err;
        if (next.err.find(" was cut off; it was taken back: ") != std::string::npos) ++takenBackMidway;
        if (!next.err.empty()) {
            // (Killed before the log had its first line, the log cannot name its file.)
            EXPECT_TRUE(next.err.starts_with("meridock-io: the import of big.csv (IMPORTS/IMPORT") ||
                        next.err.starts_with("meridock-io: an import (IMPORTS/IMPORT"))
                << next.err;
            EXPECT_NE(next.err.find(" was cut off"), std::string::npos) << next.err;
        }
        // Taken back already: the undo finds the earlier import, and nothing
        // of the one killed.
        Outcome dry = command({"import", "--undo", "--dry-run"});
        EXPECT_NE(dry.out.find("(earlier.csv)"), std::string::npos) << dry.out;
        EXPECT_EQ(dry.out.find("never made"), std::string::npos) << dry.out;
    }
    EXPECT_GT(takenBackMidway, 0);
}

// Right after a kill, before anything else runs, the undo takes back the
// import that was cut off, says so, and stops there. (The log is the first
// thing an import makes: a kill before it is a kill before the import began.)
TEST(ImportTest, TheUndoRightAfterAKillTakesBackTheImportCutOffOnly) {
    testing::OfficeFolder folder;
    ImportOptions options;
    options.sourceName = "earlier.csv";
    ASSERT_EQ(import(manyRows(0, 10, "earlier "), options).code, kDone);
    const FilesNow before = filesNow();
    options.sourceName = "big.csv";
    const std::string text = manyRows(100, 20000, "new ");
    int cutOff = 0;
    struct Kill {
        int delay;
        const char* once;
    };
    const Kill kills[] = {{0, nullptr}, {300, nullptr}, {2000, nullptr}, {20000, nullptr},
                          {0, "IMPORTS/IMPORT0002.LOG"}, {5000, "IMPORTS/IMPORT0002.LOG"}};
    for (const Kill& k : kills) {
        SCOPED_TRACE(std::to_string(k.delay) + (k.once ? " after the log is there" : ""));
        bool killed = importKilledAfter(text, options, std::chrono::microseconds(k.delay), k.once);
        std::string ignored;
        std::vector<ImportLogInfo> logs = importLogs(ignored);
        if (!killed || (!logs.empty() && logs.back().source == "big.csv" && logs.back().end == ImportEnd::Done)) {
            ASSERT_EQ(command({"import", "--undo"}).code, kDone);
            std::filesystem::remove(logs.back().path);
            continue;
        }
        if (!folder.exists("IMPORTS/IMPORT0002.LOG")) {
            EXPECT_EQ(filesNow(), before);
            continue;
        }
        ++cutOff;
        Outcome undone = command({"import", "--undo"});
        EXPECT_EQ(undone.code, kDone) << undone.err;
        EXPECT_EQ(undone.out,
                  "the import that was cut off is taken back; nothing more was undone (import --undo again takes "
                  "back the one before it)\n");
        EXPECT_EQ(filesNow(), before);
        std::filesystem::remove("IMPORTS/IMPORT0002.LOG");
    }
    EXPECT_GT(cutOff, 0);
}

// An undo of an import cut off that no run has taken back yet tells the
// changes it never made from those it made; none is called changed since.
TEST(ImportTest, UndoOfACutOffImportCountsTheChangesNeverMade) {
    testing::OfficeFolder folder;
    testing::storeEntries({individual({{client::kName, "Ann Lee"}, {client::kZip, "11111"}}, {"old"})});
    const FilesNow before = filesNow();
    ClientRecord ann{before.clients[0]};
    ClientRecord changed = ann;
    changed.set(client::kZip, "22222");
    ClientRecord bob;
    bob.set(client::kSortKey, "RAY BOB");
    bob.set(client::kName, "Bob Ray");
    ClientRecord cy;
    cy.set(client::kSortKey, "YOUNG CY");
    cy.set(client::kName, "Cy Young");
    {
        // Logged: Ann replaced and Bob added (made), Cy added (never made).
        ImportLogWriter log;
        std::string error;
        ASSERT_TRUE(log.create("cut.csv", error)) << error;
        ASSERT_TRUE(log.append({{LoggedChange::Kind::UpdateClient, std::string(ann.sortKey()), ann.bytes,
                                 recordSum(changed.bytes)},
                                {LoggedChange::Kind::AddClient, std::string(bob.sortKey()), {}, recordSum(bob.bytes)},
                                {LoggedChange::Kind::AddClient, std::string(cy.sortKey()), {}, recordSum(cy.bytes)}}));
        IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength);
        ASSERT_TRUE(clients.openUpdate().ok());
        ASSERT_TRUE(clients.rewrite(changed.bytes).ok());
        ASSERT_TRUE(clients.write(bob.bytes).ok());
    }
    Outcome undone = undo();
    EXPECT_EQ(undone.code, kDone) << undone.err;
    EXPECT_EQ(undone.out,
              "undoing IMPORTS/IMPORT0001.LOG (cut.csv), an import that was cut off\n"
              "2 changes taken back, 0 left as they are, 1 never made (the import was cut off before them)\n");
    EXPECT_EQ(filesNow(), before);
    EXPECT_EQ(undo().err, "meridock-io: there is no import to undo\n");
}

// The log holds what taking back needs, not the import's records: a key for
// each record added, the old record for each one replaced.
TEST(ImportTest, TheLogHoldsOnlyWhatTakingBackNeeds) {
    testing::OfficeFolder folder;
    testing::storeEntries({individual({{client::kName, "Person0 Sample"}, {client::kZip, "1"}})});
    ImportOptions options;
    options.update = true;
    ASSERT_EQ(import(manyRows(0, 1000, "n"), options).code, kDone);
    std::string log = folder.read("IMPORTS/IMPORT0001.LOG");
    std::istringstream lines(log);
    std::string line;
    std::map<std::string, int> kinds;
    while (std::getline(lines, line)) ++kinds[line.substr(0, line.find(' '))];
    EXPECT_EQ(kinds["=client"], 1);
    EXPECT_EQ(kinds["+client"], 999);
    EXPECT_EQ(kinds["+memo"], 1000);
    EXPECT_EQ(kinds["done"], 1);
    EXPECT_NE(log.find(" SAMPLE PERSON12\n"), std::string::npos) << log.substr(0, 300);
    EXPECT_LT(log.size(), 1000u * 2 * 50);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Cards with more than a client record holds: e-mails past a full memo (one
// not ASCII), a PHOTO, NOTE lines past the eighth, and a card of vCard 2.1.
constexpr std::string_view kCardsNotAllKept =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann\r\n"
    "NOTE:1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\r\n"
    "EMAIL:zo\xC3\xAB@example.com\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bob Ray\r\nNOTE:1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n9\\n10\r\nEND:VCARD\r\n";

// What the records had no room for is in the log as well as in the report:
// each row's notes with its batch, ahead of its changes, and the notes about
// the whole file just before the end; the undo reads the log as before.
TEST(ImportTest, WhatTheRecordsCouldNotKeepIsInTheLog) {
    testing::OfficeFolder folder;
    ImportOptions options;
    options.format = ExchangeFormat::Vcard;
    options.sourceName = "cards.vcf";
    Outcome result = import(kCardsNotAllKept, options);
    EXPECT_EQ(result.code, kDone) << result.err;
    EXPECT_EQ(result.out,
              "line 1: note: not kept (the memo is full): E-mail: zo\xC3\xAB@example.com\n"
              "line 1: note: PHOTO not kept (the record has no place for it)\n"
              "line 9: note: NOTE lines past the memo's eighth not kept: 9 / 10\n"
              "note: 1 card of vCard 2.1 read as 3.0\n"
              "log: IMPORTS/IMPORT0001.LOG\n"
              "2 clients added, 0 updated, 0 existing left as they are, 0 already as imported, 0 rows skipped\n");
    std::vector<std::string> log = linesOf(folder.read("IMPORTS/IMPORT0001.LOG"));
    ASSERT_EQ(log.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
              (std::vector<std::string>{
                  "meridock-io import log",
                  "source: cards.vcf",
                  "#note 1 not kept (the memo is full): E-mail: zo%C3%AB@example.com",
                  "#note 1 PHOTO not kept (the record has no place for it)",
                  "#note 9 NOTE lines past the memo's eighth not kept: 9 / 10",
              }));
    for (size_t n = 5; n < 9; ++n) EXPECT_TRUE(log[n].starts_with("+")) << log[n];
    EXPECT_EQ(log[9], "#note file 1 card of vCard 2.1 read as 3.0");
    EXPECT_EQ(log[10], "done");

    Outcome undone = undo();
    EXPECT_EQ(undone.code, kDone) << undone.err;
    EXPECT_EQ(undone.out,
              "undoing IMPORTS/IMPORT0001.LOG (cards.vcf)\n"
              "4 changes taken back, 0 left as they are\n");
    EXPECT_TRUE(testing::clientRecords().empty());
    EXPECT_TRUE(testing::memoRecords().empty());
}

// The notes of a batch that changed nothing (its rows on file already) are
// kept as well, once a later batch makes the import keep its log; an import
// that changed nothing leaves no log, notes or not.
TEST(ImportTest, NotesOfABatchThatChangedNothingAreKept) {
    testing::OfficeFolder folder;
    ASSERT_EQ(import(manyRows(0, 5000, "n")).code, kDone);
    std::string text = "NAME,HOME-PHONE\nPerson0 Sample,+44 20 7946 0958\n";
    for (int n = 1; n <= 5000; ++n) text += "Person" + std::to_string(n) + " Sample,\n";
    Outcome result = import(text);
    EXPECT_EQ(result.code, kDone) << result.err;
    EXPECT_NE(result.out.find("1 client added, 0 updated, 5000 existing"), std::string::npos) << result.out.substr(result.out.size() - 200);
    std::vector<std::string> log = linesOf(folder.read("IMPORTS/IMPORT0002.LOG"));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "meridock-io import log",
                       "source: ",
                       "#note 2 HOME-PHONE +44 20 7946 0958 does not fit its 12 characters; not kept",
                       log.size() > 3 ? log[3] : "",
                       "done",
                   }));
    EXPECT_TRUE(log.size() > 3 && log[3].starts_with("+client ")) << log.size();

    ImportOptions options;
    options.format = ExchangeFormat::Vcard;
    testing::storeEntries({individual({{client::kName, "Ann Lee"}}), individual({{client::kName, "Bob Ray"}})});
    EXPECT_EQ(import(kCardsNotAllKept, options).code, kDone);
    EXPECT_FALSE(folder.exists("IMPORTS/IMPORT0003.LOG"));
}

// Logs with notes, and logs written before notes were kept, are taken back
// the same way by the undo and by the run that finds an import cut off.
TEST(ImportTest, LogsWithNotesAreTakenBackAsLogsWithout) {
    struct Case {
        const char* name;
        bool notes;          // the batch's notes, and the file's at the end
        bool ended;          // the import ended ("done")
        const char* after;   // written after the writer's lines
        bool byUndo;         // taken back by --undo, else by the next run
        bool readable;       // the log reads to its end
    };
    const Case cases[] = {
        {"a log without notes, undone", false, true, "", true, true},
        {"a log with notes, undone", true, true, "", true, true},
        {"a log with notes cut off, found by the next run", true, false, "", false, true},
        {"cut off while writing a note, found by the next run", true, false, "#note 14 PHO", false, true},
        {"cut off while writing a note, undone", true, false, "#note 14 PHO", true, true},
        {"a note line that is not one", true, false, "#note x text\n", true, false},
        {"a note whose escape is cut", true, false, "#note 14 100%2\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::OfficeFolder folder;
        testing::storeEntries({individual({{client::kName, "Ann Lee"}, {client::kZip, "11111"}})});
        const FilesNow before = filesNow();
        ClientRecord changed{before.clients[0]};
        changed.set(client::kZip, "22222");
        ClientRecord bob;
        bob.set(client::kSortKey, "RAY BOB");
        bob.set(client::kName, "Bob Ray");
        {
            ImportLogWriter log;
            std::string error;
            ASSERT_TRUE(log.create("cards.vcf", error)) << error;
            std::vector<LoggedNote> notes;
            if (c.notes) notes = {{1, "PHOTO not kept (the record has no place for it)"}, {9, "100% \xC3\xAB\n"}};
            ASSERT_TRUE(log.append({{LoggedChange::Kind::UpdateClient, std::string(changed.sortKey()),
                                     before.clients[0], recordSum(changed.bytes)},
                                    {LoggedChange::Kind::AddClient, std::string(bob.sortKey()), {},
                                     recordSum(bob.bytes)}},
                                   notes));
            IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength);
            ASSERT_TRUE(clients.openUpdate().ok());
            ASSERT_TRUE(clients.rewrite(changed.bytes).ok());
            ASSERT_TRUE(clients.write(bob.bytes).ok());
            if (c.ended) {
                std::vector<std::string> fileNotes;
                if (c.notes) fileNotes = {"1 card of vCard 2.1 read as 3.0"};
                ASSERT_TRUE(log.end(ImportEnd::Done, fileNotes));
            }
        }
        const char* path = "IMPORTS/IMPORT0001.LOG";
        folder.write(path, folder.read(path) + c.after);
        if (c.byUndo) {
            Outcome undone = undo();
            if (!c.readable) {
                EXPECT_EQ(undone.code, kNothingDone);
                EXPECT_NE(undone.err.find("cannot be read to its end"), std::string::npos) << undone.err;
                continue;
            }
            EXPECT_EQ(undone.code, kDone) << undone.err;
            EXPECT_NE(undone.out.find("2 changes taken back, 0 left as they are"), std::string::npos)
                << undone.out;
        } else {
            std::ostringstream out;
            CutOffImports found = takeBackCutOffImports(kDefaults, out);
            EXPECT_EQ(found.takenBack, 1) << out.str();
            EXPECT_FALSE(found.failed) << out.str();
            EXPECT_NE(out.str().find("was cut off; it was taken back: 2 changes taken back"), std::string::npos)
                << out.str();
        }
        EXPECT_EQ(filesNow(), before);
        std::string log = folder.read(path);
        EXPECT_TRUE(log.ends_with(c.ended ? "\nundone\n" : "\ntaken back\n")) << log;
        if (c.notes) {
            EXPECT_NE(log.find("\n#note 9 100%25 %C3%AB%0A\n"), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("PHO\n"), std::string::npos) << log;  // a note cut short goes before the end
    }
}

}  // namespace
}  // namespace meridock
