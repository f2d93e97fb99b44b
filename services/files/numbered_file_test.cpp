#include "services/files/numbered_file.h"

#include <gtest/gtest.h>

#include <optional>

#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

constexpr size_t kLength = 10;

// A slot: the record of kLength characters, then its two closing bytes.
std::string slot(std::string_view text, std::string_view end = "\r\n") {
    std::string out(text);
    out.resize(kLength, ' ');
    return out + std::string(end);
}

constexpr std::optional<long> kFromOpen;

// The records read from a start (or from the open) to the end, as
// "number:text" with the text trimmed, then the closing status.
std::string readFrom(NumberedFile& file, std::optional<long> first) {
    if (first) {
        FileStatus started = file.start(*first);
        if (!started.ok()) return started.text();
    }
    std::string shown, record;
    long number = 0;
    FileStatus read;
    while ((read = file.readNext(record, number)).ok()) {
        if (!shown.empty()) shown += ' ';
        shown += std::to_string(number) + ":" + record.substr(0, record.find_last_not_of(' ') + 1);
    }
    return shown + (shown.empty() ? "" : " ") + read.text();
}

TEST(NumberedFileTest, RecordsBySlot) {
    testing::OfficeFolder folder;
    struct Case {
        const char* what;
        std::string content;
        std::optional<long> start;
        const char* expected;
    };
    const std::string three = slot("ONE") + slot("TWO") + slot("THREE");
    const Case cases[] = {
        {"from the open", three, kFromOpen, "1:ONE 2:TWO 3:THREE 10"},
        {"start on the second", three, 2, "2:TWO 3:THREE 10"},
        {"start on the last", three, 3, "3:THREE 10"},
        {"start past the last", three, 4, "23"},
        {"start on record 0", three, 0, "23"},
        {"a slot not ending in LF holds no record", slot("ONE") + slot("TWO", "\r ") + slot("THREE"), kFromOpen,
         "1:ONE 3:THREE 10"},
        {"start on a slot that holds no record", slot("ONE") + slot("TWO", "  ") + slot("THREE"), 2, "23"},
        {"a slot cut short holds no record", three + "FOUR", kFromOpen, "1:ONE 2:TWO 3:THREE 10"},
        {"an empty file", "", kFromOpen, "10"},
        {"bytes as they stand", slot("\x82\xB0\x1A\r\n"), kFromOpen, "1:\x82\xB0\x1A\r\n 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("LETTER.INF", c.content);
        NumberedFile file(kDefaults, kLength);
        ASSERT_EQ(file.openInput("letter.inf"), status::kSuccess);
        EXPECT_EQ(readFrom(file, c.start), c.expected);
    }
}

TEST(NumberedFileTest, FailedStartLeavesNoPosition) {
    testing::OfficeFolder folder;
    folder.write("LETTER.INF", slot("ONE") + slot("TWO"));
    NumberedFile file(kDefaults, kLength);
    ASSERT_EQ(file.openInput("LETTER.INF"), status::kSuccess);
    std::string record;
    long number = 0;
    EXPECT_EQ(file.start(9), status::kNoRecord);
    EXPECT_EQ(file.readNext(record, number), status::kEndOfFile);
    EXPECT_EQ(file.start(1), status::kSuccess);
    EXPECT_EQ(file.readNext(record, number), status::kSuccess);
    EXPECT_EQ(number, 1);
}

TEST(NumberedFileTest, OpenModeFaults) {
    testing::OfficeFolder folder;
    NumberedFile file(kDefaults, kLength);
    std::string record;
    long number = 0;
    EXPECT_EQ(file.openInput("LETTER.INF"), status::kFileMissing);
    EXPECT_EQ(file.close(), status::kNotOpen);
    EXPECT_EQ(file.start(1), status::kNotOpen);
    EXPECT_EQ(file.readNext(record, number), status::kNotOpen);
    folder.write("LETTER.INF", slot("ONE"));
    ASSERT_EQ(file.openInput("LETTER.INF"), status::kSuccess);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.openInput("LETTER.INF"), status::kAlreadyOpen);
    EXPECT_EQ(file.close(), status::kSuccess);
    EXPECT_FALSE(file.isOpen());
}

}  // namespace
}  // namespace meridock
