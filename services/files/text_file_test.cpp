#include "services/files/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

std::string padded(std::string_view text, size_t length = 80) {
    std::string out(text);
    out.resize(length, ' ');
    return out;
}

// Every record a file gives until the first status that is not '0'.
std::vector<std::string> readAll(std::string_view name, size_t length, FileStatus* end = nullptr) {
    TextFile file(kDefaults, length);
    std::vector<std::string> records;
    if (!file.openInput(name).ok()) return records;
    std::string record;
    FileStatus read;
    while ((read = file.readNext(record)).ok()) records.push_back(record);
    if (end) *end = read;
    EXPECT_EQ(file.close(), status::kSuccess);
    return records;
}

TEST(TextFileTest, TabMovesToTheNextColumnAfterAMultipleOfEight) {
    testing::OfficeFolder folder;
    folder.write("TABS.TXT", "A\tB\r\n");
    EXPECT_EQ(readAll("TABS.TXT", 80), std::vector<std::string>{padded("A       B")});
}

TEST(TextFileTest, ReadingLines) {
    testing::OfficeFolder folder;
    const std::string long85 = std::string(80, 'x') + "12345";
    struct Case {
        const char* what;
        std::string content;
        size_t length;
        std::vector<std::string> lines;  // unpadded
    };
    const Case cases[] = {
        {"lines ended by CR LF", "ONE\r\nTWO\r\n", 80, {"ONE", "TWO"}},
        {"a last line without CR", "ONE\r\nTWO", 80, {"ONE", "TWO"}},
        {"lines ended by LF alone", "ONE\nTWO\n", 80, {"ONE", "TWO"}},
        {"lines ended by CR alone", "ONE\rTWO\r", 80, {"ONE", "TWO"}},
        {"Ctrl-Z ends the file", "ONE\r\n\x1ATWO\r\n", 80, {"ONE"}},
        {"Ctrl-Z ends the last line", "ONE\r\nTWO\x1A\r\nTHREE", 80, {"ONE", "TWO"}},
        {"empty lines", "\r\n\r\nX\r\n\r\n", 80, {"", "", "X", ""}},
        {"an empty file", "", 80, {}},
        {"tabs", "\tX\r\n1234567\tY\r\n12345678\tZ\r\n", 80, {"        X", "1234567 Y", "12345678        Z"}},
        {"a line longer than the record goes on in the next record", long85 + "\r\nNEXT\r\n", 80,
         {std::string(80, 'x'), "12345", "NEXT"}},
        {"over-long spaces are dropped", std::string(80, 'y') + "     \r\nNEXT\r\n", 80, {std::string(80, 'y'), "NEXT"}},
        {"the editor's longer record", long85 + "\r\n", 100, {long85}},
        {"UTF-8 becomes code page 437", "Caf\xC3\xA9 \xE2\x96\x91\r\n", 80, {"Caf\x82 \xB0"}},
        {"bytes that are not UTF-8 stay as they are", "Caf\x82 \xB0\r\n", 80, {"Caf\x82 \xB0"}},
        {"a byte order mark is not text", "\xEF\xBB\xBFONE\r\n", 80, {"ONE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("LINES.TXT", c.content);
        std::vector<std::string> expected;
        for (const auto& line : c.lines) expected.push_back(padded(line, c.length));
        FileStatus end;
        EXPECT_EQ(readAll("LINES.TXT", c.length, &end), expected);
        EXPECT_EQ(end, status::kEndOfFile);
    }
}

TEST(TextFileTest, WritingLines) {
    testing::OfficeFolder folder;
    TextFile file(kDefaults);
    ASSERT_EQ(file.openOutput("OUT.TXT"), status::kSuccess);
    EXPECT_EQ(file.write(padded("ENDS IN SPACES   ")), status::kSuccess);
    EXPECT_EQ(file.write(padded("")), status::kSuccess);
    EXPECT_EQ(file.write(padded("Caf\x82 \xB0")), status::kSuccess);
    EXPECT_EQ(file.close(), status::kSuccess);
    EXPECT_EQ(folder.read("OUT.TXT"), "ENDS IN SPACES\r\n\r\nCaf\xC3\xA9 \xE2\x96\x91\r\n");
    // Read back, each record is the one written.
    EXPECT_EQ(readAll("OUT.TXT", 80),
              (std::vector<std::string>{padded("ENDS IN SPACES   "), padded(""), padded("Caf\x82 \xB0")}));
}

TEST(TextFileTest, OutputReplacesTheOldFileAtClose) {
    testing::OfficeFolder folder;
    folder.write("meridock.cfg", "OLD LINE\r\nSECOND\r\n");
    TextFile file(kDefaults);
    ASSERT_EQ(file.openOutput("MERIDOCK.CFG"), status::kSuccess);  // the existing file, whatever its case
    ASSERT_EQ(file.write("NEW LINE"), status::kSuccess);
    EXPECT_EQ(folder.read("meridock.cfg"), "OLD LINE\r\nSECOND\r\n");
    ASSERT_EQ(file.close(), status::kSuccess);
    EXPECT_EQ(folder.read("meridock.cfg"), "NEW LINE\r\n");
    EXPECT_FALSE(folder.exists("MERIDOCK.CFG"));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(TextFileTest, FailedWriteKeepsTheOldFile) {
    testing::OfficeFolder folder;
    folder.write("MERIDOCK.CFG", "OLD LINE\r\n");
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);  // as a full disk would
        TextFile file(kDefaults);
        if (!file.openOutput("MERIDOCK.CFG").ok()) _exit(1);
        bool refused = false;
        for (int n = 0; n < 1000; ++n)
            refused = !file.write(padded("A LINE THAT DOES NOT FIT")).ok() || refused;
        _exit(refused && file.close().first() == '9' ? 0 : 2);
    }
    int result = 0;
    waitpid(child, &result, 0);
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), 0);
    EXPECT_EQ(folder.read("MERIDOCK.CFG"), "OLD LINE\r\n");
}

// An early exit (a return or an exception while writing) must not publish
// half a file.
TEST(TextFileTest, DestroyedWhileWritingKeepsTheOldFile) {
    testing::OfficeFolder folder;
    folder.write("MERIDOCK.CFG", "OLD LINE\r\n");
    {
        TextFile file(kDefaults);
        ASSERT_EQ(file.openOutput("MERIDOCK.CFG"), status::kSuccess);
        ASSERT_EQ(file.write("HALF OF THE NEW LINES"), status::kSuccess);
    }
    EXPECT_EQ(folder.read("MERIDOCK.CFG"), "OLD LINE\r\n");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 1) << "no temporary file left";
}

// A folder that can be written but not opened cannot be synced: the close
// says so.
TEST(TextFileTest, FolderThatCannotBeSyncedFailsTheClose) {
    testing::OfficeFolder folder;
    const std::filesystem::path inner = folder.path() / "inner";
    std::filesystem::create_directory(inner);
    pid_t child = fork();
    if (child == 0) {
        // Permissions only bind a user that is not root.
        if (geteuid() == 0 &&
            (chown(inner.c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        if (chmod(inner.c_str(), 0300) != 0) _exit(3);  // write and search, no read
        TextFile file(kDefaults);
        if (!file.openOutput((inner / "NEW.TXT").string()).ok()) _exit(1);
        if (!file.write("LINE").ok()) _exit(1);
        _exit(file.close() == status::kIoError ? 0 : 2);
    }
    int result = 0;
    waitpid(child, &result, 0);
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), 0);
}

TEST(TextFileTest, StatusOfEveryOperation) {
    testing::OfficeFolder folder;
    folder.write("THERE.TXT", "X\r\n");
    std::string record;
    TextFile file(kDefaults);
    EXPECT_EQ(file.openInput("MISSING.TXT"), status::kFileMissing);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.close(), status::kNotOpen);
    EXPECT_EQ(file.readNext(record), status::kNotOpen);
    EXPECT_EQ(file.write("X"), status::kNotOpen);

    ASSERT_EQ(file.openInput("there.txt"), status::kSuccess);
    EXPECT_EQ(file.openInput("THERE.TXT"), status::kAlreadyOpen);
    EXPECT_EQ(file.openOutput("OTHER.TXT"), status::kAlreadyOpen);
    EXPECT_EQ(file.write("X"), status::kNotOpen);  // not open for output
    EXPECT_EQ(file.readNext(record), status::kSuccess);
    EXPECT_EQ(file.readNext(record), status::kEndOfFile);
    EXPECT_EQ(file.readNext(record), status::kEndOfFile);
    EXPECT_EQ(file.close(), status::kSuccess);

    ASSERT_EQ(file.openOutput("OTHER.TXT"), status::kSuccess);
    EXPECT_EQ(file.readNext(record), status::kNotOpen);  // not open for input
    EXPECT_EQ(file.close(), status::kSuccess);

    EXPECT_EQ(file.openOutput("NO\\SUCH\\FOLDER.TXT").first(), '9');
    EXPECT_FALSE(file.isOpen());
}

TEST(TextFileTest, DeleteFile) {
    testing::OfficeFolder folder;
    folder.write("whatltr.fle", "RNOTE001.LTR\r\n");
    EXPECT_EQ(TextFile::deleteFile("WHATLTR.FLE", kDefaults), status::kSuccess);
    EXPECT_FALSE(folder.exists("whatltr.fle"));
    EXPECT_EQ(TextFile::deleteFile("WHATLTR.FLE", kDefaults), status::kFileMissing);
}

}  // namespace
}  // namespace meridock
