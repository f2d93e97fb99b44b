#include "services/printing/printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "services/base/settings.h"
#include "services/testing.h"

#include <cerrno>
#include <cstring>

namespace meridock {
namespace {

// A line the job must take.
void sent(FileStatus written) { EXPECT_EQ(written, status::kSuccess) << written.text(); }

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
    const Settings defaults;
    Printer printer(defaults);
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
        {"write drops trailing spaces, ends in CR LF",
         [](Printer& p) { sent(p.write("HELLO     ")); }, "HELLO\r\n"},
        {"a record of spaces sends only the controls",
         [&](Printer& p) {
             sent(p.write(eighty));
             sent(p.writeAdvancing(2, eighty));
             sent(p.writeNewPage(eighty));
         },
         "\r\n\n\n\r\f\r"},
        {"advancing 0 sends no line feed", [](Printer& p) { sent(p.writeAdvancing(0, "X")); },
         "X\r"},
        {"advancing 255", [](Printer& p) { sent(p.writeAdvancing(255, "X")); },
         std::string(255, '\n') + "X\r"},
        {"code page 437 bytes as they are", [](Printer& p) { sent(p.write("\x82\xB0")); },
         "\x82\xB0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("PRINTOUT");
        ASSERT_EQ(printJob(Settings{}, c.lines), status::kSuccess);
        EXPECT_EQ(folder.read("PRINTOUT/JOB0001.PRN"), c.bytes);
    }
}

// Code page 437 bytes stay as they are for a file or a device, unless
// PRINTCHARS says otherwise; a spool command gets UTF-8 unless it says CP437.
TEST(PrinterTest, CharacterSetOfPrintedText) {
    testing::OfficeFolder folder;
    folder.write("lp0", "");
    const std::string device = "PRINTER=device:" + (folder.path() / "lp0").string();
    const std::string spooler = "PRINTER=command:cat > spooled.prn";
    const std::string cp437 = "Caf\x82 \xB0\r\n", utf8 = "Caf\xC3\xA9 \xE2\x96\x91\r\n";
    struct Case {
        std::string settings;
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"", "PRINTOUT/JOB0001.PRN", cp437},
        {"PRINTCHARS=UTF-8", "PRINTOUT/JOB0001.PRN", utf8},
        {"PRINTCHARS=utf-8", "PRINTOUT/JOB0001.PRN", utf8},
        {device, "lp0", cp437},
        {device + "\nPRINTCHARS=UTF-8", "lp0", utf8},
        {spooler, "spooled.prn", utf8},
        {spooler + "\nPRINTCHARS=CP437", "spooled.prn", cp437},
        {spooler + "\nPRINTCHARS=UTF-8", "spooled.prn", utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        fs::remove_all("PRINTOUT");
        folder.write("lp0", "");
        ASSERT_EQ(printJob(Settings::parse(c.settings), [](Printer& p) { sent(p.write("Caf\x82 \xB0")); }),
                  status::kSuccess);
        EXPECT_EQ(folder.read(c.file), c.bytes);
    }
}

TEST(PrinterTest, EachJobIsANewNumberedFile) {
    testing::OfficeFolder folder;
    fs::create_directories("PRINTOUT");
    folder.write("PRINTOUT/job0041.prn", "an older job");
    for (const char* text : {"FIRST", "SECOND"})
        ASSERT_EQ(printJob(Settings{}, [&](Printer& p) { sent(p.write(text)); }), status::kSuccess);
    EXPECT_EQ(folder.read("PRINTOUT/JOB0042.PRN"), "FIRST\r\n");
    EXPECT_EQ(folder.read("PRINTOUT/JOB0043.PRN"), "SECOND\r\n");
    EXPECT_EQ(folder.read("PRINTOUT/job0041.prn"), "an older job");

    Settings other = Settings::parse("PRINTER=folder:spool/out");
    ASSERT_EQ(printJob(other, [](Printer& p) { sent(p.write("THIRD")); }), status::kSuccess);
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
            sent(p.writeAdvancing(1, text));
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
    sent(printer.writeAdvancing(1, "$(touch ran) `touch ran`; touch ran"));
    sent(printer.writeNewPage("END"));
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
    ASSERT_EQ(printJob(settings, [](Printer& p) { sent(p.write("ONE")); }), status::kSuccess);
    ASSERT_EQ(printJob(settings, [](Printer& p) { sent(p.write("TWO")); }), status::kSuccess);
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
        std::string problem;  // why it did not open
    };
    const Case cases[] = {
        {"a command that fails", "PRINTER=command:cat > /dev/null; exit 3", true, ""},
        {"a command that is not there", "PRINTER=command:/no/such/lp -d office", true, ""},
        {"a device that is not there", "PRINTER=device:/no/such/device", false,
         std::string(std::strerror(ENOENT)) + ": /no/such/device"},
        {"a device that takes nothing", "PRINTER=device:/dev/full", true, ""},
        {"a folder that cannot be made", "PRINTER=folder:PRINTOUT", false, std::strerror(ENOTDIR)},
        {"a setting of no known kind", "PRINTER=/dev/lp0", false, "names no printer: /dev/lp0"},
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
            EXPECT_NE(printer.lastProblem().find(c.problem), std::string::npos) << printer.lastProblem();
            continue;
        }
        // A device refuses the lines at once, a command only at the close;
        // the close says so either way.
        static_cast<void>(printer.write("A LINE"));
        static_cast<void>(printer.writeNewPage("ANOTHER"));
        FileStatus closed = printer.close();
        EXPECT_EQ(closed, status::kNotDelivered) << closed.text();
        EXPECT_FALSE(printer.isOpen());
    }
}

// Sessions printing at the same moment each get a number of their own: no
// job is written over or mixed with another.
TEST(PrinterTest, JobNumbersAreUniqueAcrossSessions) {
    testing::OfficeFolder folder;
    constexpr int kSessions = 6, kJobsEach = 15;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> sessions;
    for (int s = 0; s < kSessions; ++s) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            char go;
            bool ok = ::read(start[0], &go, 1) == 0;  // all start when the pipe closes
            for (int j = 0; j < kJobsEach && ok; ++j) {
                const Settings defaults;
                Printer printer(defaults);
                ok = printer.openOutput().ok();
                for (int line = 0; line < 50 && ok; ++line)
                    ok = printer.write("SESSION " + std::to_string(s) + " JOB " + std::to_string(j)).ok();
                ok = printer.close().ok() && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        sessions.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : sessions) {
        int result = 0;
        ASSERT_EQ(::waitpid(child, &result, 0), child);
        EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
    }
    std::set<std::string> jobs;
    for (const auto& entry : fs::directory_iterator("PRINTOUT")) {
        std::string text = folder.read("PRINTOUT/" + entry.path().filename().string());
        std::string line = text.substr(0, text.find("\r\n") + 2);
        std::string whole;
        for (int n = 0; n < 50; ++n) whole += line;
        EXPECT_EQ(text, whole) << entry.path();
        jobs.insert(line);
    }
    EXPECT_EQ(jobs.size(), size_t(kSessions * kJobsEach));
    for (int n = 1; n <= kSessions * kJobsEach; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "PRINTOUT/JOB%04d.PRN", n);
        EXPECT_TRUE(folder.exists(name)) << name;
    }
}

// What became of a job printed in a child process whose files may grow to
// `limit` bytes at most (a disk that fills up): the close status's first
// character, the problem, and the job files left in the folder.
struct CutShort {
    char status;
    std::string problem;
    std::vector<std::string> files;
};

CutShort printWithFileLimit(const std::string& settingsText, rlim_t limit, const std::string& folderName) {
    int report[2];
    if (::pipe(report) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        Settings settings = Settings::parse(settingsText);
        Printer printer(settings);
        std::string said = "?";
        if (printer.openOutput().ok()) {
            // Lines past the limit are refused; the close tells why.
            for (int n = 0; n < 20000; ++n)
                static_cast<void>(printer.writeAdvancing(1, "Line " + std::to_string(n) + " of a long job"));
            FileStatus closed = printer.close();
            said = std::string(1, closed.first()) + printer.lastProblem();
        }
        (void)!::write(report[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    CutShort result{said.empty() ? '?' : said[0], said.empty() ? "" : said.substr(1), {}};
    std::error_code error;
    for (fs::directory_iterator it(folderName, error), end; !error && it != end; it.increment(error))
        result.files.push_back(it->path().filename().string());
    return result;
}

// A job the disk cannot hold is reported with the system's reason and is
// not left behind cut short under the name of a whole job.
TEST(PrinterTest, AJobCutShortByAFullDiskIsNotLeftAsIfWhole) {
    testing::OfficeFolder folder;
    struct Case {
        const char* what;
        std::string settings;
        const char* folderName;
    };
    const Case cases[] = {
        {"a job file", "PRINTER=folder:PRINTOUT", "PRINTOUT"},
        {"a PDF job", "PRINTER=pdf:OUT\nPAPER=letter", "OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CutShort result = printWithFileLimit(c.settings, 20000, c.folderName);
        EXPECT_EQ(result.status, '9');
        EXPECT_EQ(result.problem, std::strerror(EFBIG));
        EXPECT_TRUE(result.files.empty()) << result.files.front();
    }
    // Room enough: the same job is whole.
    CutShort whole = printWithFileLimit("PRINTER=folder:ROOMY", 10'000'000, "ROOMY");
    EXPECT_EQ(whole.status, '0') << whole.problem;
    EXPECT_EQ(whole.files, std::vector<std::string>{"JOB0001.PRN"});
}

TEST(PrinterTest, AFullDeviceIsReported) {
    testing::OfficeFolder folder;
    Settings settings = Settings::parse("PRINTER=device:/dev/full");
    Printer printer(settings);
    ASSERT_EQ(printer.openOutput(), status::kSuccess);
    EXPECT_EQ(printer.write("A LINE"), status::kIoError);
    EXPECT_EQ(printer.close(), status::kNotDelivered);
    EXPECT_EQ(printer.lastProblem(), std::strerror(ENOSPC));
    EXPECT_EQ(printer.lastKeptJob(), "");
}

// A spool command that refuses the job: its first line of error output is
// the problem, and the whole job is kept in PRINTOUT/ to be printed again.
TEST(PrinterTest, ARefusedSpoolJobIsKeptWhole) {
    testing::OfficeFolder folder;
    const std::string big(300'000, 'x');
    struct Case {
        const char* what;
        std::string command;
        std::string problem;
        std::string job;
    };
    const Case cases[] = {
        {"a refusal in words", "cat >/dev/null; printf '\\nlp: The printer or class does not exist.\\nmore\\n' >&2; exit 1",
         "lp: The printer or class does not exist.", "A LINE"},
        {"a command that is not there", "/no/such/lp -d office", "not found", "A LINE"},
        {"no words, an exit code", "cat >/dev/null; exit 3", "ended with exit code 3", "A LINE"},
        {"a command that stops reading", "head -c 10 >/dev/null", "did not read the whole job", big},
        {"a signal", "kill -TERM $$", "ended by signal 15", "A LINE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("PRINTOUT");
        Settings settings = Settings::parse("PRINTER=command:" + c.command);
        Printer printer(settings);
        ASSERT_EQ(printer.openOutput(), status::kSuccess);
        sent(printer.write(c.job));
        sent(printer.writeNewPage("END"));
        EXPECT_EQ(printer.close(), status::kNotDelivered);
        EXPECT_NE(printer.lastProblem().find(c.problem), std::string::npos) << printer.lastProblem();
        EXPECT_EQ(printer.lastKeptJob(), "PRINTOUT/JOB0001.PRN");
        EXPECT_EQ(folder.read("PRINTOUT/JOB0001.PRN"), c.job + "\r\n\fEND\r");
    }
}

// Error output is read while the job goes in: a command that says much
// before it reads is not left waiting, and its job is delivered.
TEST(PrinterTest, ASpoolCommandThatTalksMuchIsServed) {
    testing::OfficeFolder folder;
    Settings settings =
        Settings::parse("PRINTER=command:head -c 300000 /dev/zero | tr '\\0' w >&2; cat > spooled.prn");
    Printer printer(settings);
    ASSERT_EQ(printer.openOutput(), status::kSuccess);
    std::string expected;
    for (int n = 0; n < 10000; ++n) {
        sent(printer.write("Line " + std::to_string(n)));
        expected += "Line " + std::to_string(n) + "\r\n";
    }
    EXPECT_EQ(printer.close(), status::kSuccess) << printer.lastProblem();
    EXPECT_EQ(folder.read("spooled.prn"), expected);
    EXPECT_EQ(printer.lastProblem(), "");
    EXPECT_FALSE(folder.exists("PRINTOUT"));
}

// A command that leaves a program running in the background, holding its
// error output open, is done when the command itself ends.
TEST(PrinterTest, ASpoolCommandIsDoneWhenItEnds) {
    testing::OfficeFolder folder;
    Settings settings = Settings::parse("PRINTER=command:sleep 600 & echo $! > sleeper.pid; cat > spooled.prn");
    Printer printer(settings);
    ASSERT_EQ(printer.openOutput(), status::kSuccess);
    sent(printer.write("A LINE"));
    EXPECT_EQ(printer.close(), status::kSuccess) << printer.lastProblem();
    EXPECT_EQ(folder.read("spooled.prn"), "A LINE\r\n");
    pid_t sleeper = std::atoi(folder.read("sleeper.pid").c_str());
    ASSERT_GT(sleeper, 0);
    ::kill(sleeper, SIGKILL);
}

TEST(PrinterTest, OpenModeFaults) {
    testing::OfficeFolder folder;
    const Settings defaults;
    Printer printer(defaults);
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
