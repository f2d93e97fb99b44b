// ALT+P: the printer settings box and the printed pages.
#include <gtest/gtest.h>

#include "editor/flow_test_support.h"

namespace meridock::qe::testing {
namespace {

using PrintingTest = EditorFlow;

// The bytes of a print: pages of at most linesPerPage lines counted from the
// top, skipped lines included, a page advance before every later page and
// one after the last.
std::string expectedPrint(const std::vector<std::string>& lines, int linesPerPage, int skipLines,
                          int leftMargin) {
    std::string bytes;
    auto startPage = [&] {
        for (int n = 0; n < skipLines; ++n) bytes += "\n\r";
    };
    startPage();
    int onPage = skipLines;
    for (const std::string& text : lines) {
        if (++onPage > linesPerPage) {
            bytes += "\f\r";
            startPage();
            onPage = skipLines + 1;
        }
        std::string printed = std::string(leftMargin, ' ') + text;
        bytes += "\n" + std::string(trimRight(printed.substr(0, 80))) + "\r";
    }
    return bytes + "\f\r";
}

int pages(const std::string& job) { return static_cast<int>(std::count(job.begin(), job.end(), '\f')); }

TEST_F(PrintingTest, TheSettingsBoxAsDrawn) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-p>"));
    const std::string top = "\xD6" + std::string(52, '\xC4') + "\xB7";
    const std::string bottom = "\xC8" + std::string(52, '\xCD') + "\xBC";
    std::vector<std::string> inside = {
        "                 PRINTER SETTINGS                   ",
        "                 ~~~~~~~~~~~~~~~~                   ",
        std::string(52, ' '),
        " Lines per page..................................54 ",
        " Number of lines to skip before starting print...00 ",
        " Left hand print margin columns..................05 ",
        std::string(52, ' '),
        "             Change any needed settings.            ",
        "         Hit ENTER to move between settings.        ",
        "           Hit F10 when printer is ready.           ",
        "             Hit ESC to ignore printing.            ",
    };
    EXPECT_EQ(qe->line(3).substr(13, 54), top);
    for (size_t n = 0; n < inside.size(); ++n)
        EXPECT_EQ(qe->line(4 + static_cast<int>(n)).substr(13, 54), "\xBA" + inside[n] + "\xBA") << n;
    EXPECT_EQ(qe->line(15).substr(13, 54), bottom);
    EXPECT_EQ(line(2), "");
    EXPECT_EQ(line(16), "");
    EXPECT_EQ(attribute(3, 14), 0x4F);
    EXPECT_EQ(attribute(15, 67), 0x4F);
    EXPECT_EQ(attribute(12, 27), 0x4F);
    for (auto [screenLine, column, length] : {std::tuple{12, 28, 5}, {13, 30, 3}, {14, 32, 3}})
        for (int n = 0; n < length; ++n) EXPECT_EQ(attribute(screenLine, column + n), 0x1E);
    EXPECT_EQ(attribute(12, 33), 0x4F);
    EXPECT_EQ(cursor(), std::make_pair(7, 64));
}

TEST_F(PrintingTest, A120LineLetterPrints54And54And12Lines) {
    letter("A.LTR", numberedLines(120));
    EXPECT_FALSE(edit("<A-p><F10>"));
    std::vector<std::string> jobs = printJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], expectedPrint(numberedLines(120), 54, 0, 5));
    EXPECT_EQ(pages(jobs[0]), 3);
    EXPECT_EQ(jobs[0].substr(0, 13), "\n     Line 1\r");
    size_t secondPage = jobs[0].find('\f');
    EXPECT_EQ(jobs[0].substr(secondPage, 15), "\f\r\n     Line 55");
    EXPECT_EQ(jobs[0].substr(jobs[0].size() - 16), "     Line 120\r\f\r");
}

struct SettingsCase {
    const char* name;
    std::string keys;
    int linesPerPage, skipLines, leftMargin;
};

class PrintSettingsTest : public EditorFlow, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(PrintSettingsTest, PrintsWithTheSettingsOnTheScreen) {
    std::vector<std::string> lines = numberedLines(120);
    lines[9] = std::string(70, 'a') + "0123456789";
    lines[10] = "";
    letter("A.LTR", lines);
    EXPECT_FALSE(edit("<A-p>" + GetParam().keys + "<F10>"));
    std::vector<std::string> jobs = printJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const SettingsCase& c = GetParam();
    EXPECT_EQ(jobs[0], expectedPrint(lines, c.linesPerPage, c.skipLines, c.leftMargin));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PrintSettingsTest,
    ::testing::Values(SettingsCase{"Defaults", "", 54, 0, 5},
                      SettingsCase{"Skip3", "<Enter>03", 54, 3, 5},
                      SettingsCase{"LeftMargin0", "<Enter><Enter>00", 54, 0, 0},
                      SettingsCase{"LeftMargin10", "<Enter><Enter>10", 54, 0, 10},
                      SettingsCase{"ThreeDigitsKeepTheFirstAndTheLast", "123", 13, 0, 5},
                      SettingsCase{"EnterGoesRoundTheSettings", "<Enter><Enter><Enter>60", 60, 0, 5},
                      SettingsCase{"LeftAndRight", "<Right>9<Left>3", 39, 0, 5},
                      SettingsCase{"AllThree", "30<Enter>02<Enter>01", 30, 2, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(PrintingTest, SkipLines3GivesEveryPageThreeEmptyLinesAnd51TextLines) {
    letter("A.LTR", numberedLines(120));
    EXPECT_FALSE(edit("<A-p><Enter>03<F10>"));
    std::string job = printJobs().at(0);
    EXPECT_EQ(job.substr(0, 6), "\n\r\n\r\n\r");
    size_t second = job.find('\f');
    EXPECT_EQ(std::count(job.begin(), job.begin() + second, '\n'), 54);
    EXPECT_NE(job.find("\f\r\n\r\n\r\n\r\n     Line 52\r"), std::string::npos);
}

TEST_F(PrintingTest, ThreeDigitsOnASettingLeaveTheFirstAndTheLast) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-p>123"));
    EXPECT_EQ(qe->line(7).substr(63, 2), "13");
    EXPECT_EQ(attribute(7, 64), 0x1F);
    EXPECT_EQ(attribute(7, 65), 0x1F);
    EXPECT_EQ(cursor(), std::make_pair(7, 65));
}

TEST_F(PrintingTest, EscPrintsNothingAndGoesBackToTheText) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<Down><Right>x<A-p>99<Esc>"));
    EXPECT_TRUE(printJobs().empty());
    EXPECT_EQ(row(1), "text");
    EXPECT_EQ(row(2), " x");
    EXPECT_EQ(cursor(), std::make_pair(3, 3));
}

TEST_F(PrintingTest, ABlankTextPrintsNothing) {
    handOff("A.LTR");
    EXPECT_FALSE(edit("<A-p><F10>"));
    EXPECT_TRUE(printJobs().empty());
    EXPECT_EQ(line(24).substr(0, 7), "F1=HELP");
}

TEST_F(PrintingTest, ThePrintTakesWhatIsOnTheScreen) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("T<Down>more<A-p><F10>"));
    EXPECT_EQ(printJobs().at(0), "\n     Text\r\n      more\r\f\r");
    EXPECT_EQ(cursor(), std::make_pair(3, 6));
}

TEST_F(PrintingTest, TheNextPrintShowsTheDefaultsAgain) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-p>60<F10><A-p>"));
    EXPECT_EQ(qe->line(7).substr(63, 2), "54");
    EXPECT_EQ(printJobs().size(), 1u);
}

struct BadSettingCase {
    const char* name;
    std::string keys;
    std::string fix;  // from where the cursor stands
};

class BadSettingTest : public EditorFlow, public ::testing::WithParamInterface<BadSettingCase> {};

TEST_P(BadSettingTest, IsRefusedAndTheBoxAsksAgain) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-p>" + GetParam().keys + "<F10>"));
    EXPECT_TRUE(printJobs().empty());
    EXPECT_EQ(line(17), "  Two digits each, a margin of 00-79, more lines per page than lines to skip.");
    EXPECT_EQ(line(4).substr(13, 20), "\xBA                 PR");
    handOff("A.LTR");
    EXPECT_FALSE(edit("<A-p>" + GetParam().keys + "<F10>" + GetParam().fix + "<F10>"));
    EXPECT_EQ(printJobs().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Settings, BadSettingTest,
                         ::testing::Values(BadSettingCase{"NotADigit", "5x", "<Left>54"},
                                           BadSettingCase{"ASpace", "<Enter> ", "<Left>00"},
                                           BadSettingCase{"LeftMargin80", "<Enter><Enter>80", "<Left>05"},
                                           BadSettingCase{"NoRoomBelowTheSkippedLines", "10<Enter>10",
                                                          "<Left>05"},
                                           BadSettingCase{"ZeroLinesPerPage", "00", "<Left>54"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PrintingTest, APrinterThatCannotTakeTheJobIsReported) {
    folder.write("SCRNCTRL", "PRINTER=device:" + (folder.path() / "no-such-dir" / "lp0").string() +
                                 "\nC=" + folder.path().string() + "\n");
    settings = Settings::load(folder.path());
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-p><F10>"));
    EXPECT_EQ(line(17), "  THE PRINTER DID NOT TAKE THE LETTER.....HIT ENTER TO GO BACK TO THE LETTER");
    handOff("A.LTR");
    EXPECT_FALSE(edit("<A-p><F10><Enter>"));
    EXPECT_EQ(row(1), "text");
}

// A spool command's refusal: its first line of error output below the
// message, and where the whole letter is kept.
TEST_F(PrintingTest, ARefusedLetterSaysWhyAndWhereItIsKept) {
    folder.write("SCRNCTRL", "PRINTER=command:cat >/dev/null; echo 'lp: Unable to connect to the server' >&2; exit 1\nC=" +
                                 folder.path().string() + "\n");
    settings = Settings::load(folder.path());
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-p><F10>"));
    EXPECT_EQ(line(17), "  THE PRINTER DID NOT TAKE THE LETTER.....HIT ENTER TO GO BACK TO THE LETTER");
    EXPECT_EQ(line(18), "  lp: Unable to connect to the server");
    EXPECT_EQ(line(19), "  The whole letter is kept in PRINTOUT/JOB0001.PRN.");
    EXPECT_NE(folder.read("PRINTOUT/JOB0001.PRN").find("text"), std::string::npos);
}

}  // namespace
}  // namespace meridock::qe::testing
