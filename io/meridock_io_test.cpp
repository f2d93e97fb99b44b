// The meridock-io program as the agent runs it.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "io/io_fixture.h"
#include "io/program_run.h"
#include "services/files/file_hold.h"
#include "services/testing.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

using testing::kMeridockIo;
using testing::slurp;
using testing::CommandRun;
const std::string& kProgram = kMeridockIo;

// Runs the program in the current directory with arguments given as shell words.
CommandRun run(const std::string& arguments) { return testing::runShellLine(kProgram + " " + arguments); }

TEST(MeridockIoTest, ExportInOneFolderImportInAnother) {
    testing::OfficeFolder folder;
    fs::create_directories("office");
    fs::create_directories("new office");
    std::vector<std::string> clients, memos;
    {
        fs::current_path("office");
        testing::storeEntries({testing::individual({{client::kName, "Ann Lee"}, {client::kZip, "44001"}}, {"memo"}),
                               testing::company({{client::kName, "Acme"}, {client::kContact, "Jo Roe"}})});
        clients = testing::clientRecords();
        memos = testing::memoRecords();
        fs::current_path("..");
    }
    CommandRun exported = run("--folder office export --format vcard --output clients.vcf");
    EXPECT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, "2 clients written to " + (folder.path() / "clients.vcf").string() + "\n");
    EXPECT_TRUE(folder.exists("clients.vcf"));

    CommandRun imported = run("--folder 'new office' import clients.vcf");
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out,
              "log: IMPORTS/IMPORT0001.LOG\n"
              "2 clients added, 0 updated, 0 existing left as they are, 0 already as imported, 0 rows skipped\n");
    fs::current_path("new office");
    EXPECT_EQ(testing::clientRecords(), clients);
    EXPECT_EQ(testing::memoRecords(), memos);
    fs::current_path("..");

    CommandRun csv = run("--folder office export --select companies");
    EXPECT_EQ(csv.code, 0);
    EXPECT_NE(csv.out.find("\r\nACME,,Acme,,,,,,,,,,,,Jo Roe,CO,,,,,,,,\r\n"), std::string::npos) << csv.out;

    CommandRun sheet = run("--folder office export --spreadsheet --raw-cells");
    EXPECT_EQ(sheet.code, 0);
    EXPECT_TRUE(sheet.out.starts_with("\xEF\xBB\xBF" "SORT-KEY,")) << sheet.out;
    EXPECT_NE(sheet.out.find(",\"=\"\"44001\"\"\","), std::string::npos) << sheet.out;
}

TEST(MeridockIoTest, FilesUnderRepairAreNotTouched) {
    testing::OfficeFolder folder;
    testing::storeEntries({testing::individual({{client::kName, "Ann Lee"}})});
    folder.write("new.csv", "NAME\nBob Ray\n");
    folder.write("first.csv", "NAME\nCy Young\n");
    ASSERT_EQ(run("import first.csv").code, 0);
    std::string before = folder.read("MERIDOCK.DAT");
    std::string log = folder.read("IMPORTS/IMPORT0001.LOG");
    auto repair = std::make_unique<RepairHold>("MERIDOCK.DAT");
    ASSERT_TRUE(repair->held());
    for (const char* command : {"export", "import new.csv", "import --undo", "duplicates", "birthdays"}) {
        SCOPED_TRACE(command);
        CommandRun result = run(command);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("meridock-io: the client file is being repaired"),
                  std::string::npos)
            << result.err;
    }
    repair.reset();
    EXPECT_EQ(folder.read("MERIDOCK.DAT"), before);
    EXPECT_EQ(folder.read("IMPORTS/IMPORT0001.LOG"), log);
    EXPECT_FALSE(folder.exists("IMPORTS/IMPORT0002.LOG"));
}

TEST(MeridockIoTest, AnExportNeverTakesThePlaceOfTheSystemsOwnFiles) {
    testing::OfficeFolder folder;
    testing::storeEntries({testing::individual({{client::kName, "Ann Lee"}}, {"memo"})});
    folder.write("MERIDOCK.CFG", "configuration\r\n");
    folder.write("letter.inf", "catalog");
    folder.write("WHATLTR.FLE", "A.LTR\r\n");
    folder.write("Scrnctrl", "PRINTER=file\n");
    fs::create_directories("IMPORTS");
    folder.write("IMPORTS/IMPORT0001.LOG", "log\n");
    fs::create_directories("elsewhere");
    fs::create_symlink("MERIDOCK.DAT", "clients.csv");
    fs::create_symlink("../IMPORTS/IMPORT0001.LOG", "elsewhere/log.csv");
    fs::create_hard_link("MERIMEMO.DAT", "memos.csv");
    const std::vector<std::string> owned = {"MERIDOCK.DAT", "MERIMEMO.DAT", "MERIDOCK.CFG", "letter.inf",
                                            "WHATLTR.FLE", "Scrnctrl", "IMPORTS/IMPORT0001.LOG"};
    std::vector<std::string> before;
    for (const std::string& name : owned) before.push_back(folder.read(name));
    struct Case {
        const char* output;
        const char* what;
    };
    const Case cases[] = {
        {"MERIDOCK.DAT", "the client file MERIDOCK.DAT"},
        {"merimemo.dat", "the memo file MERIMEMO.DAT"},
        {"./MERIDOCK.CFG", "the configuration MERIDOCK.CFG"},
        {"elsewhere/../LETTER.INF", "the letter catalog LETTER.INF"},
        {"WhatLtr.Fle", "the editor's hand-off file WHATLTR.FLE"},
        {"SCRNCTRL", "the settings file SCRNCTRL"},
        {"MERIDOCK.DAT-wal", "a journal of the client file MERIDOCK.DAT"},
        {"imports/import0001.log", "an import log"},
        {"clients.csv", "the client file MERIDOCK.DAT"},
        {"elsewhere/log.csv", "an import log"},
        {"memos.csv", "the memo file MERIMEMO.DAT"},
        {"elsewhere/MERIDOCK.DAT", "the client file MERIDOCK.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        CommandRun result = run(std::string("export --output ") + c.output);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("meridock-io: ") + c.output + " is " + c.what +
                                  "; an export never takes the place of meridock's own files, nothing was written\n");
    }
    for (size_t i = 0; i < owned.size(); ++i) EXPECT_EQ(folder.read(owned[i]), before[i]) << owned[i];
    EXPECT_FALSE(folder.exists("elsewhere/MERIDOCK.DAT"));
    EXPECT_FALSE(folder.exists("MERIDOCK.DAT-wal"));
}

TEST(MeridockIoTest, AnExportReplacesItsFileWholeUnderANewName) {
    testing::OfficeFolder folder;
    testing::storeEntries({testing::individual({{client::kName, "Ann Lee"}})});
    folder.write("real.csv", "old export\n");
    fs::create_symlink("real.csv", "link.csv");
    fs::create_hard_link("real.csv", "kept.csv");  // still the old file after the export
    CommandRun result = run("export --output link.csv");
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "1 client written to link.csv\n");
    EXPECT_TRUE(fs::is_symlink("link.csv"));
    EXPECT_TRUE(folder.read("real.csv").starts_with("SORT-KEY,"));
    EXPECT_EQ(folder.read("kept.csv"), "old export\n");
    // A folder that cannot take the file: nothing is left behind.
    fs::create_directories("locked");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    CommandRun refused = run("export --output locked/out.csv");
    fs::permissions("locked", fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_EQ(refused.code, 2);
        EXPECT_TRUE(refused.err.starts_with("meridock-io: locked/out.csv cannot be written (")) << refused.err;
        EXPECT_TRUE(fs::is_empty("locked"));
    }
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".real.csv")) << entry.path();
}

// Runs the program in the current directory on a pseudo-terminal as its
// standard output: what the terminal was sent.
std::string runOnTerminal(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kProgram);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    int terminal = -1;
    pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string shown;
    char chunk[4096];
    for (ssize_t n; (n = ::read(terminal, chunk, sizeof chunk)) > 0;) shown.append(chunk, size_t(n));
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(terminal);
    return shown;
}

TEST(MeridockIoTest, ATerminalIsShownControlCharactersAFileGetsThemAsStored) {
    testing::OfficeFolder folder;
    testing::storeEntries({testing::individual({{client::kName, "Ann \x1B[2JLee"}}, {"\x1B[5mblink\x07"})});
    for (const char* format : {"csv", "vcard"}) {
        SCOPED_TRACE(format);
        std::string shown = runOnTerminal({"export", "--format", format});
        EXPECT_NE(shown.find("Ann \xE2\x86\x90[2JLee"), std::string::npos) << shown;
        EXPECT_NE(shown.find("\xE2\x86\x90[5mblink\xE2\x80\xA2"), std::string::npos) << shown;
        EXPECT_EQ(shown.find('\x1B'), std::string::npos);
        EXPECT_EQ(shown.find('\x07'), std::string::npos);
        // A terminal named as the output file is a terminal too, and is written to, not replaced.
        std::string named = runOnTerminal({"export", "--format", format, "--output", "/dev/tty"});
        EXPECT_NE(named.find("Ann \xE2\x86\x90[2JLee"), std::string::npos) << named;
        EXPECT_EQ(named.find('\x1B'), std::string::npos);
        CommandRun piped = run(std::string("export --format ") + format);
        EXPECT_NE(piped.out.find("Ann \x1B[2JLee"), std::string::npos);
        EXPECT_NE(piped.out.find("\x1B[5mblink\x07"), std::string::npos);
    }
}

// An export opened and saved by a spreadsheet with its default settings
// (accents read as Latin-1, ZIPs and birth dates taken for numbers) imports
// as it was exported.
TEST(MeridockIoTest, ASpreadsheetsRoundTripLosesNothing) {
    testing::OfficeFolder folder;
    const fs::path samples = fs::path(MERIDOCK_SOURCE_DIR) / "io" / "testdata";
    CommandRun imported = run("import '" + (samples / "libreoffice-calc-roundtrip.csv").string() + "'");
    EXPECT_EQ(imported.code, 0) << imported.out << imported.err;
    EXPECT_NE(imported.out.find("line 4: note: BIRTH-DATE 30758 read as 030758"), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find("7 clients added"), std::string::npos) << imported.out;
    CommandRun exported = run("export");
    EXPECT_EQ(exported.out, slurp(samples / "meridock-export-before-calc.csv"));
}

TEST(MeridockIoTest, CommandLinesThatAreNotCommands) {
    testing::OfficeFolder folder;
    struct Case {
        const char* arguments;
        const char* error;
    };
    const Case cases[] = {
        {"", "meridock-io: no command given\n"},
        {"frobnicate", "meridock-io: unknown command frobnicate\n"},
        {"export --format xml", "meridock-io: --format is csv or vcard\n"},
        {"import", "meridock-io: import needs a file\n"},
        {"import a.csv --map Email=E", "meridock-io: \"Email\" is not a field name\n"},
        {"birthdays --next 0", "meridock-io: --next is a number of days from 1 to 366\n"},
        {"duplicates --undo", "meridock-io: --undo goes with import\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CommandRun result = run(c.arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_TRUE(result.err.starts_with(c.error)) << result.err;
        EXPECT_NE(result.err.find("usage: meridock-io"), std::string::npos);
    }
    CommandRun missing = run("export");
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err, "meridock-io: there is no client file MERIDOCK.DAT in this folder\n");
    EXPECT_FALSE(folder.exists("MERIDOCK.DAT"));
    CommandRun unreadable = run("import nothing.csv");
    EXPECT_EQ(unreadable.err, "meridock-io: nothing.csv cannot be read; nothing was imported\n");
    EXPECT_EQ(run("--help").code, 0);
}

// The disk fills at the import log's last write, the one that marks it
// done: a log without its mark would read as an import cut off, which the
// next run takes back. So the log goes, the agent is told the import stays
// without one, and the next run leaves the import as it is.
TEST(MeridockIoTest, AnImportLogThatCannotBeMarkedDoneIsRemovedAndTheImportStays) {
    testing::OfficeFolder folder;
    fs::create_directory("office");
    if (mount("meridock-io-full", "office", "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root and mount rights)";
    struct Unmount {
        ~Unmount() { umount2("office", MNT_DETACH); }
    } unmount;
    // The notes about the whole file go into the log with its mark: a column
    // whose name is larger than the disk leaves everything else room.
    const std::string column(2 * 1024 * 1024, 'W');
    folder.write("wide.csv", "NAME," + column + "\nAnn Lee,x\n");

    CommandRun imported = run("--folder office import wide.csv");
    EXPECT_EQ(imported.code, 1);
    EXPECT_EQ(imported.err,
              "meridock-io: the import log could not be finished and is removed; the import stays but "
              "cannot be undone\n");
    EXPECT_TRUE(imported.out.starts_with("note: the column \"WWW")) << imported.out.substr(0, 80);
    EXPECT_TRUE(imported.out.ends_with("\n1 client added, 0 updated, 0 existing left as they are, "
                                       "0 already as imported, 0 rows skipped\n"));
    EXPECT_FALSE(fs::exists("office/IMPORTS"));

    CommandRun undo = run("--folder office import --undo");
    EXPECT_EQ(undo.code, 2);
    EXPECT_EQ(undo.err, "meridock-io: there is no import to undo\n");
    CommandRun exported = run("--folder office export");
    EXPECT_EQ(exported.code, 0);
    EXPECT_NE(exported.out.find("\nLEE ANN,,Ann Lee,"), std::string::npos) << exported.out;
}

TEST(MeridockIoTest, DuplicatesAndBirthdaysOfTheFolder) {
    testing::OfficeFolder folder;
    testing::storeEntries({testing::individual({{client::kName, "John Smith"}, {client::kZip, "44001"}}),
                           testing::individual({{client::kName, "Mary Smith"}, {client::kZip, "44001"}})});
    CommandRun duplicates = run("duplicates");
    EXPECT_EQ(duplicates.code, 0);
    EXPECT_EQ(duplicates.out,
              "Same surname and zip: SMITH 44001\n"
              "  SMITH JOHN            John Smith                      44001\n"
              "  SMITH MARY            Mary Smith                      44001\n"
              "1 group of probable duplicates.\n");
    CommandRun birthdays = run("birthdays --next 7");
    EXPECT_EQ(birthdays.code, 0);
    EXPECT_TRUE(birthdays.out.starts_with("Birthdays from ")) << birthdays.out;
    EXPECT_TRUE(birthdays.out.ends_with("No birthdays.\n")) << birthdays.out;
}

}  // namespace
}  // namespace meridock
