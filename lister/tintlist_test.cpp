// The built tintlist run as meridock runs it: through the pty runner, whose
// screen model is then read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "services/testing.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;
using testing::OfficeFolder;
using testing::ScriptedServices;

// The full path serves the test that spawns the program itself; the TintlistRun tests start it by
// name through the program directory.
const std::string kTintlist = MERIDOCK_PROGRAM_DIR "/tintlist";
// Indexes 19, 39 and 59 are screen columns 20, 40 and 60, where bars divide the name columns. The
// bytes are code page 437, one to a screen cell: 0xD1 is a double line with a stem downwards, and
// 0xCF below has its stem upwards, so the two rules close the bars from both ends.
const std::string kTopRule = [] {
    std::string rule(80, '\xCD');
    rule[19] = rule[39] = rule[59] = '\xD1';
    return rule;
}();
const std::string kBottomRule = [] {
    std::string rule(80, '\xCD');
    rule[19] = rule[39] = rule[59] = '\xCF';
    return rule;
}();
const std::string kNoConfiguration = std::string(24, ' ') + "*** No TINTLIST.CFG found ***";

// A blank line gives an empty string: find_last_not_of returns npos, and npos + 1 wraps round to
// 0.
std::string trimmed(const std::string& line) {
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// Runs "TINTLIST <arguments>" in the office folder with the keys scripted.
struct TintlistRun {
    ScriptedServices s;
    uint8_t result;
    // The constructor makes the whole run, so the office folder and its files must be in place
    // before a TintlistRun is declared. The checks then read the screen as the finished program
    // left it.
    explicit TintlistRun(std::string_view arguments = {}, std::string_view keys = {}) : s(keys) {
        s.programs.setProgramDirectory(MERIDOCK_PROGRAM_DIR);
        s.programs.setCommandLine("TINTLIST " + std::string(arguments));
        result = s.programs.runCommandLine();
    }
    std::string line(int n) const { return trimmed(s.line(n)); }
    // Lines and columns count from 1, as on the screen, while substr counts from 0: text(7, 66,
    // 14) takes indexes 65 to 78. Blanks are kept, unlike in line().
    std::string text(int line, int column, size_t length) const {
        return s.line(line).substr(static_cast<size_t>(column - 1), length);
    }
    uint8_t attribute(int line, int column) const { return s.attribute(line, column); }
};

// Four digits with leading zeros make name order the same as number order, which the row checks
// rely on. Each file holds ten bytes, so 84 files must total 840.
void writeNumberedFiles(const OfficeFolder& office, int count) {
    for (int n = 1; n <= count; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.TXT", n);
        office.write(name, "0123456789");
    }
}

TEST(Tintlist, ThreeFilesWithoutAConfigurationFile) {
    OfficeFolder office;
    office.write("A.LTR", "hello");
    office.write("B.BAK", "x");
    office.write("README", "abc");
    TintlistRun run;
    EXPECT_EQ(run.result, 0) << run.s.dump();

    EXPECT_EQ(run.line(1), "");
    // 22 + 34 + 24 characters fill the 80 columns, with the title in columns 23 to 56. The three
    // attribute checks below take one cell from each stretch.
    EXPECT_EQ(run.s.line(2), std::string(22, '\xDF') + "   Tintlist Viewer version 1.5    " +
                                 std::string(24, '\xDF'));
    EXPECT_EQ(run.attribute(2, 1), 0x74);
    EXPECT_EQ(run.attribute(2, 23), 0x4F);
    EXPECT_EQ(run.attribute(2, 57), 0x74);
    EXPECT_EQ(run.line(3),
              "  Path =  *.*                                  Directories = 0     Files =  3");
    // Column 3 is in the label "Path" and column 11 is the start of its value; columns 62 and 77
    // are the two counts, which share the value's colour.
    EXPECT_EQ(run.attribute(3, 3), 0x0A);
    EXPECT_EQ(run.attribute(3, 11), 0x0E);
    EXPECT_EQ(run.attribute(3, 62), 0x0E);
    EXPECT_EQ(run.attribute(3, 77), 0x0E);
    EXPECT_EQ(run.s.line(4), kTopRule);
    EXPECT_EQ(run.attribute(4, 20), 0x0B);

    // One name a column, sorted, sizes in yellow, names in light grey.
    EXPECT_EQ(run.line(5),
              "A.LTR             5\xB3"
              "B.BAK             1\xB3"
              "README            3\xB3");
    EXPECT_EQ(run.attribute(5, 1), 7);
    EXPECT_EQ(run.attribute(5, 19), 14);
    EXPECT_EQ(run.attribute(5, 20), 0x0B);
    EXPECT_EQ(run.attribute(5, 41), 7);
    EXPECT_EQ(run.s.line(6), kBottomRule);
    // The amount of free space depends on the machine, so only its label and, at column 30, its
    // colour are checked.
    EXPECT_EQ(run.text(7, 1, 22), "Available disk space: ");
    EXPECT_EQ(run.text(7, 49, 17), "Listing contains:");
    // 5 + 1 + 3 bytes. The 14 characters start at column 66, which puts the 9 in column 73 and the
    // unit from column 75, the cells whose colours are compared below.
    EXPECT_EQ(run.text(7, 66, 14), "       9 bytes");
    EXPECT_EQ(run.attribute(7, 1), 0x0B);
    EXPECT_EQ(run.attribute(7, 30), 0x0E);
    EXPECT_EQ(run.attribute(7, 73), 0x0E);
    EXPECT_EQ(run.attribute(7, 75), 0x0B);
    EXPECT_EQ(run.line(8), kNoConfiguration);
    EXPECT_EQ(run.attribute(8, 25), 0x0C);
    EXPECT_EQ(run.line(9), "");
}

TEST(Tintlist, NineEntriesInThreeRowsWithTheFourthColumnEmpty) {
    OfficeFolder office;
    writeNumberedFiles(office, 9);
    TintlistRun run;
    for (int row = 1; row <= 3; ++row) {
        const int line = 4 + row;
        for (int column = 0; column < 3; ++column) {
            char name[16];
            // Names run down a column before the next one starts: with three rows, row 2 shows
            // F0002, F0005 and F0008.
            std::snprintf(name, sizeof name, "F%04d.TXT", row + 3 * column);
            EXPECT_EQ(run.text(line, 20 * column + 1, 9), name) << line;
            // A cell is 20 columns wide: the name from its 1st, the size right-aligned in its 13th
            // to 19th, and the bar in its 20th.
            EXPECT_EQ(run.text(line, 20 * column + 13, 8), "     10\xB3") << line;
            EXPECT_EQ(run.attribute(line, 20 * (column + 1)), 0x0B);
        }
        // The last cell has no bar at column 80, so an unused fourth column is blank throughout.
        EXPECT_EQ(run.text(line, 61, 20), std::string(20, ' ')) << line;
    }
    EXPECT_EQ(run.s.line(8), kBottomRule);
}

TEST(Tintlist, NamesColouredByTheirExtension) {
    OfficeFolder office;
    // These rules come to 48 bytes with their newlines (10 + 6 + 6 + 7 + 5 + 7 + 7). The listing
    // shows that size for tintlist.cfg itself, so a changed rule can change the expected row.
    office.write("tintlist.cfg", "; colours\nTXT=3\nDIR=9\nSIZ=13\nB=10\nLTR=12\nLTR=11\n");
    office.write("README", "");
    office.write("A.B.C", "");
    office.write("X.LTR", "");
    fs::create_directory(office.path() / "OLD");
    TintlistRun run;
    // Five entries at four to a row need two rows, filled downwards: A.B.C, OLD, README, X.LTR,
    // tintlist.cfg. Capitals sort before small letters, which puts the configuration file last.
    // The layout is asserted first because the colour checks below read fixed cells.
    ASSERT_EQ(run.line(5), "A.B.C             0\xB3README            0\xB3tintlist.cfg     48\xB3");
    ASSERT_EQ(run.line(6), "OLD         <DIR>  \xB3X.LTR             0\xB3                   \xB3");
    EXPECT_EQ(run.attribute(5, 1), 10);   // A.B.C: its extension is B
    EXPECT_EQ(run.attribute(5, 21), 3);   // README: the file colour
    EXPECT_EQ(run.attribute(5, 39), 13);  // sizes
    EXPECT_EQ(run.attribute(6, 1), 9);    // a directory's name and mark
    EXPECT_EQ(run.attribute(6, 13), 9);
    EXPECT_EQ(run.attribute(6, 21), 11);  // two LTR rules: the later one
    EXPECT_EQ(run.line(9), "");           // the file was found: no message
}

// Once a configuration file exists, a colour it does not set is 0, not the colour of a run without
// the file: there sizes are 14 and directories 15.
TEST(Tintlist, TheSingleRuleLtr14) {
    OfficeFolder office;
    office.write("tintlist.cfg", "LTR=14\n");
    office.write("A.LTR", "1");
    office.write("B.BAK", "1");
    fs::create_directory(office.path() / "SUB");
    TintlistRun run;
    ASSERT_EQ(run.text(5, 1, 59),
              "A.LTR             1\xB3"
              "B.BAK             1\xB3"
              "SUB         <DIR>  ");
    EXPECT_EQ(run.attribute(5, 1), 14);
    EXPECT_EQ(run.attribute(5, 21), 14);  // no rule for BAK: the file colour, from LTR
    EXPECT_EQ(run.attribute(5, 19), 0);   // sizes black on black
    EXPECT_EQ(run.attribute(5, 41), 0);   // and directories
    EXPECT_EQ(run.attribute(5, 53), 0);
}

TEST(Tintlist, ASubdirectoryIsCountedApartAndNotInTheTotal) {
    OfficeFolder office;
    office.write("A.LTR", "hello");
    fs::create_directory(office.path() / "LETTERS");
    // The 1000 bytes make a mistake plain: if the directory's contents were counted, the total
    // would be 1005 instead of 5.
    office.write("LETTERS/INSIDE.LTR", std::string(1000, 'x'));
    TintlistRun run;
    EXPECT_EQ(run.line(3),
              "  Path =  *.*                                  Directories = 1     Files =  1");
    EXPECT_EQ(run.line(5), "A.LTR             5\xB3LETTERS     <DIR>  \xB3                   \xB3");
    EXPECT_EQ(run.attribute(5, 21), 15);
    EXPECT_EQ(run.attribute(5, 33), 15);
    EXPECT_EQ(run.text(7, 66, 14), "       5 bytes");
}

TEST(Tintlist, TheArgumentLettersListsLettersAllNames) {
    OfficeFolder office;
    office.write("OUTSIDE.LTR", "");
    // The directory is in small letters and the argument in capitals, so the lookup must ignore
    // case, while the path line repeats the argument as typed.
    fs::create_directory(office.path() / "letters");
    office.write("letters/INSIDE.LTR", "12");
    office.write("letters/NOTES", "1");
    TintlistRun run("LETTERS");
    EXPECT_EQ(run.line(3),
              "  Path =  LETTERS\\*.*                          Directories = 0     Files =  2");
    EXPECT_EQ(run.line(5), "INSIDE.LTR        2\xB3NOTES             1\xB3                   \xB3");
    EXPECT_EQ(run.text(7, 66, 14), "       3 bytes");
}

TEST(Tintlist, PatternsDrivesAndMissingDirectories) {
    OfficeFolder office;
    office.write("A.LTR", "");
    office.write("B.BAK", "");
    fs::create_directory(office.path() / "drive-a");
    office.write("drive-a/ON-A.TXT", "1234");
    // This line maps drive A to a folder; the run below asks for "a:" in small letters and must
    // still find it.
    office.write("SCRNCTRL", "A=" + (office.path() / "drive-a").string() + "\n");

    TintlistRun letters("*.ltr");
    EXPECT_EQ(letters.line(3).substr(0, 15), "  Path =  *.ltr");
    EXPECT_EQ(letters.line(5),
              "A.LTR             0\xB3                   \xB3                   \xB3");

    TintlistRun driveA("a:");
    EXPECT_EQ(driveA.line(3).substr(0, 15), "  Path =  a:*.*");
    EXPECT_EQ(driveA.line(5),
              "ON-A.TXT          4\xB3                   \xB3                   \xB3");

    TintlistRun missing("NOWHERE");
    EXPECT_EQ(missing.line(5), std::string(19, ' ') + "******** No matching files found ********");
    EXPECT_EQ(missing.attribute(5, 20), 0x4F);
    EXPECT_EQ(missing.s.line(6), kBottomRule);
    EXPECT_EQ(missing.text(7, 66, 14), "       0 bytes");
}

TEST(Tintlist, TwentyOneRowsShowThePromptOnce) {
    OfficeFolder office;
    // 84 names make 21 rows of four, one more than is shown without a prompt. Row r holds numbers
    // r, r + 21, r + 42 and r + 63, so the last row runs from F0021 to F0084.
    writeNumberedFiles(office, 84);
    TintlistRun run("", "x");
    EXPECT_EQ(run.result, 0);
    // The rule on line 25 took the whole screen up one line, the summary
    // lines 5-25: the title on line 1, row 2 under the top rule, then rows
    // 4-21, the 21st on line 22 over what is left of the hidden prompt.
    EXPECT_EQ(run.s.line(1).substr(22, 34), "   Tintlist Viewer version 1.5    ");
    EXPECT_EQ(run.s.line(3), kTopRule);
    EXPECT_EQ(run.text(4, 1, 9), "F0002.TXT");
    EXPECT_EQ(run.text(5, 1, 9), "F0004.TXT");
    // The name ends in column 9, and the row writes nothing over columns 10 to 12, where "s a" of
    // "<Press any key" remains. Attribute 0x00, black on black, keeps it out of sight.
    EXPECT_EQ(run.text(22, 1, 12), "F0021.TXTs a");
    EXPECT_EQ(run.attribute(22, 10), 0x00);
    EXPECT_EQ(run.text(22, 61, 9), "F0084.TXT");
    EXPECT_EQ(run.s.line(23), kBottomRule);
    EXPECT_EQ(run.text(24, 1, 22), "Available disk space: ");
    EXPECT_EQ(run.text(24, 66, 14), "     840 bytes");
    EXPECT_EQ(run.line(25), kNoConfiguration);
}

TEST(Tintlist, ExactlyTwentyRowsNeedNoKey) {
    OfficeFolder office;
    writeNumberedFiles(office, 80);
    TintlistRun run;  // no keys: a prompt would wait for ever
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.line(1).substr(0, 8), "  Path =");
    EXPECT_EQ(run.s.line(2), kTopRule);
    EXPECT_EQ(run.text(3, 1, 9), "F0001.TXT");
    EXPECT_EQ(run.text(22, 61, 9), "F0080.TXT");
    EXPECT_EQ(run.s.line(23), kBottomRule);
    EXPECT_EQ(run.text(24, 1, 22), "Available disk space: ");
    EXPECT_EQ(run.line(25), kNoConfiguration);
    EXPECT_EQ(run.attribute(25, 1), 0x0F);
}

TEST(Tintlist, WithoutATerminalOnStandardInputItDoesNotWait) {
    OfficeFolder office;
    writeNumberedFiles(office, 200);  // two prompts
    // Standard input a pipe that stays open and never brings a byte.
    int input[2];
    // The test holds the write end and the child inherits a copy, so a read never meets end of
    // file. At end of file even a program that waits for a key could finish, and the test would
    // prove nothing.
    ASSERT_EQ(pipe(input), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    // The child opens this relative name in the working directory it inherits, the office folder,
    // where office.read looks for it at the end.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "out.txt", O_WRONLY | O_CREAT, 0644);
    char* argv[] = {const_cast<char*>(kTintlist.c_str()), nullptr};
    pid_t pid;
    // posix_spawn returns an error number directly, so 0 means the child was started.
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    int status = 0;
    bool ended = false;
    // 500 tries with 10 ms between them allow about five seconds. With WNOHANG, waitpid returns 0
    // while the child still runs, and its pid once it has ended.
    for (int tries = 0; tries < 500 && !ended; ++tries) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child that hangs is killed and reaped so that it does not outlive the test. ended stays
    // false, and the assertion comes after the closes because a failed ASSERT leaves the function
    // at once.
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(input[0]);
    close(input[1]);
    ASSERT_TRUE(ended) << "tintlist waited for a key that could never come";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The prompt is still written to the output; only the wait for a key is left out.
    EXPECT_NE(office.read("out.txt").find("<Press any key to continue..>"), std::string::npos);
}

}  // namespace
}  // namespace meridock
