#include "services/printing/printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "services/base/settings.h"
#include "services/testing.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

// Prints one job with the settings given; the status of close.
FileStatus printJob(const Settings& settings, const std::function<void(Printer&)>& lines) {
    Printer printer(settings);
    if (!printer.openOutput().ok()) return status::failure('x');
    lines(printer);
    return printer.close();
}

TEST(PrinterTest, ThreeAdvancingLinesAndANewPage) {
    testing::OfficeFolder folder;
    Printer printer;
    ASSERT_EQ(printer.openOutput(), status::kSuccess);
    EXPECT_TRUE(printer.isOpen());
    EXPECT_EQ(printer.writeAdvancing(1, "A"), status::kSuccess);
    EXPECT_EQ(printer.writeAdvancing(1, "B"), status::kSuccess);
    EXPECT_EQ(printer.writeAdvancing(1, "C"), status::kSuccess);
    EXPECT_EQ(printer.writeNewPage("D"), status::kSuccess);
    ASSERT_EQ(printer.close(), status::kSuccess);
    EXPECT_FALSE(printer.isOpen());
    EXPECT_EQ(printer.lastDestination(), "PRINTOUT/JOB0001.PRN");
    EXPECT_EQ(folder.read("PRINTOUT/JOB0001.PRN"), "\nA\r\nB\r\nC\r\fD\r");
}

TEST(PrinterTest, BytesOfEachLine) {
    testing::OfficeFolder folder;
    std::string eighty(80, ' ');
    struct Case {
        const char* what;
        std::function<void(Printer&)> lines;
        std::string bytes;
    };
    const Case cases[] = {
        {"write drops trailing spaces, ends in CR LF", [](Printer& p) { p.write("HELLO     "); }, "HELLO\r\n"},
        {"a record of spaces sends only the controls", [&](Printer& p) { p.write(eighty); p.writeAdvancing(2, eighty); p.writeNewPage(eighty); },
         "\r\n\n\n\r\f\r"},
        {"advancing 0 sends no line feed", [](Printer& p) { p.writeAdvancing(0, "X"); }, "X\r"},
        {"advancing 255", [](Printer& p) { p.writeAdvancing(255, "X"); }, std::string(255, '\n') + "X\r"},
        {"code page 437 bytes as they are", [](Printer& p) { p.write("\x82\xB0"); }, "\x82\xB0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("PRINTOUT");
        ASSERT_EQ(printJob(Settings{}, c.lines), status::kSuccess);
        EXPECT_EQ(folder.read("PRINTOUT/JOB0001.PRN"), c.bytes);
    }
}

TEST(PrinterTest, PrintedTextInUtf8) {
    testing::OfficeFolder folder;
    ASSERT_EQ(printJob(Settings::parse("PRINTCHARS=UTF-8"), [](Printer& p) { p.write("Caf\x82 \xB0"); }),
              status::kSuccess);
    EXPECT_EQ(folder.read("PRINTOUT/JOB0001.PRN"), "Caf\xC3\xA9 \xE2\x96\x91\r\n");
}

TEST(PrinterTest, EachJobIsANewNumberedFile) {
    testing::OfficeFolder folder;
    fs::create_directories("PRINTOUT");
    folder.write("PRINTOUT/job0041.prn", "an older job");
    for (const char* text : {"FIRST", "SECOND"})
        ASSERT_EQ(printJob(Settings{}, [&](Printer& p) { p.write(text); }), status::kSuccess);
    EXPECT_EQ(folder.read("PRINTOUT/JOB0042.PRN"), "FIRST\r\n");
    EXPECT_EQ(folder.read("PRINTOUT/JOB0043.PRN"), "SECOND\r\n");
    EXPECT_EQ(folder.read("PRINTOUT/job0041.prn"), "an older job");

    Settings other = Settings::parse("PRINTER=folder:spool/out");
    ASSERT_EQ(printJob(other, [](Printer& p) { p.write("THIRD"); }), status::kSuccess);
    EXPECT_EQ(folder.read("spool/out/JOB0001.PRN"), "THIRD\r\n");
}

// A folder job is written in blocks: a job of many blocks arrives whole and
// in order.
TEST(PrinterTest, LongFolderJobArrivesWhole) {
    testing::OfficeFolder folder;
    std::string expected;
    auto lines = [&](Printer& p) {
        for (int n = 0; n < 20000; ++n) {
            std::string text = "Line " + std::to_string(n);
            p.writeAdvancing(1, text);
            expected += "\n" + text + "\r";
        }
    };
    ASSERT_EQ(printJob(Settings{}, lines), status::kSuccess);
    EXPECT_EQ(folder.read("PRINTOUT/JOB0001.PRN"), expected);
}

// The job's text goes to the command's standard input and nowhere else: text
// that looks like shell commands is printed, not run.
TEST(PrinterTest, SpoolCommandGetsTheJob) {
    testing::OfficeFolder folder;
    Settings settings = Settings::parse("PRINTER=command:cat > spooled.prn");
    Printer printer(settings);
    ASSERT_EQ(printer.openOutput(), status::kSuccess);
    printer.writeAdvancing(1, "$(touch ran) `touch ran`; touch ran");
    printer.writeNewPage("END");
    EXPECT_FALSE(folder.exists("spooled.prn"));  // handed over at close
    ASSERT_EQ(printer.close(), status::kSuccess);
    EXPECT_EQ(printer.lastDestination(), "cat > spooled.prn");
    EXPECT_EQ(folder.read("spooled.prn"), "\n$(touch ran) `touch ran`; touch ran\r\fEND\r");
    EXPECT_FALSE(folder.exists("ran"));
}

TEST(PrinterTest, DeviceGetsTheJob) {
    testing::OfficeFolder folder;
    folder.write("lp0", "");
    Settings settings = Settings::parse("PRINTER=device:" + (folder.path() / "lp0").string());
    ASSERT_EQ(printJob(settings, [](Printer& p) { p.write("ONE"); }), status::kSuccess);
    ASSERT_EQ(printJob(settings, [](Printer& p) { p.write("TWO"); }), status::kSuccess);
    EXPECT_EQ(folder.read("lp0"), "ONE\r\nTWO\r\n");
}

// A job that cannot be delivered gives a failing status, at the open when the
// printer cannot be reached at all, else at the write or the close.
TEST(PrinterTest, UndeliveredJobFails) {
    testing::OfficeFolder folder;
    folder.write("PRINTOUT", "a file where the folder should be");
    struct Case {
        const char* what;
        const char* setting;
        bool opens;
    };
    const Case cases[] = {
        {"a command that fails", "PRINTER=command:cat > /dev/null; exit 3", true},
        {"a command that is not there", "PRINTER=command:/no/such/lp -d office", true},
        {"a device that is not there", "PRINTER=device:/no/such/device", false},
        {"a device that takes nothing", "PRINTER=device:/dev/full", true},
        {"a folder that cannot be made", "PRINTER=folder:PRINTOUT", false},
        {"a setting of no known kind", "PRINTER=/dev/lp0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings = Settings::parse(c.setting);
        Printer printer(settings);
        FileStatus opened = printer.openOutput();
        EXPECT_EQ(opened.ok(), c.opens) << opened.text();
        EXPECT_EQ(printer.isOpen(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(opened.first(), '9');
            continue;
        }
        printer.write("A LINE");
        printer.writeNewPage("ANOTHER");
        FileStatus closed = printer.close();
        EXPECT_EQ(closed, status::kNotDelivered) << closed.text();
        EXPECT_FALSE(printer.isOpen());
    }
}

TEST(PrinterTest, OpenModeFaults) {
    testing::OfficeFolder folder;
    Printer printer;
    EXPECT_EQ(printer.write("X"), status::kNotOpen);
    EXPECT_EQ(printer.writeAdvancing(1, "X"), status::kNotOpen);
    EXPECT_EQ(printer.writeNewPage("X"), status::kNotOpen);
    EXPECT_EQ(printer.close(), status::kNotOpen);
    ASSERT_EQ(printer.openOutput(), status::kSuccess);
    EXPECT_EQ(printer.openOutput(), status::kAlreadyOpen);
    EXPECT_EQ(printer.close(), status::kSuccess);
    EXPECT_FALSE(folder.exists("PRINTOUT/JOB0002.PRN"));
}

}  // namespace
}  // namespace meridock
