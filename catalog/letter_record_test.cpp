/*
 * Checks the fixed layout of a letter record and its conversion to the lines of a letter file. The
 * helper builds records by hand, so the reading functions are tested against a layout that does
 * not come from makeLetterRecord; the last test then reads back what makeLetterRecord builds.
 */
#include "catalog/letter_record.h"

#include <gtest/gtest.h>

#include "services/base/fixed_text.h"

namespace meridock {
namespace {

// A record from its text lines, laid out by hand: 3 unused characters, 26
// lines of 58, one unused character.
std::string record(const std::vector<std::string>& lines) {
    std::string out = "xyz";
    // Lines that are not given become 58 blanks, so the length is 3 + 26 * 58 + 1 = 1512 however
    // few lines a case lists.
    for (size_t k = 0; k < 26; ++k) out += padRight(k < lines.size() ? lines[k] : "", 58);
    return out + "#";
}

TEST(LetterRecord, TextLinesSitAfterTheThreeUnusedCharacters) {
    std::vector<std::string> lines(26);
    for (int k = 0; k < 26; ++k) lines[k] = "line " + std::to_string(k + 1);
    std::string r = record(lines);
    ASSERT_EQ(r.size(), kLetterRecordLength);
    EXPECT_EQ(letterTextLine(r, 1), padRight("line 1", 58));
    EXPECT_EQ(letterTextLine(r, 26), padRight("line 26", 58));
}

TEST(LetterRecord, LetterFileLines) {
    struct Case {
        std::string what;
        std::vector<std::string> text;
        std::vector<std::string> expected;
    };
    // Exactly 58 characters, so there is no padding to hide a cut last character.
    const std::string full(58, 'w');
    const Case cases[] = {
        {"a paragraph line is an empty line and the rest",
         {"Thank you.", "\\Greetings to all.", "Until soon."},
         {padRight("Thank you.", 58), "", padRight("Greetings to all.", 57),
          padRight("Until soon.", 58)}},
        {"blank lines after the text are dropped, blank lines inside kept",
         {"One.", "", "Three."},
         {padRight("One.", 58), std::string(58, ' '), padRight("Three.", 58)}},
        {"an all-blank letter gives its first line", {}, {std::string(58, ' ')}},
        {"a lone backslash line still counts",
         {"One.", "\\"},
         {padRight("One.", 58), "", std::string(57, ' ')}},
        {"a full line keeps all 58 characters", {full}, {full}},
    };
    for (const Case& c : cases) EXPECT_EQ(letterFileLines(record(c.text)), c.expected) << c.what;
}

TEST(LetterRecord, MakeLetterRecordHoldsTheNumberAndTheLines) {
    // The backslash is stored as given; only letterFileLines turns it into a paragraph break.
    std::string r = makeLetterRecord(42, {"First.", "\\Second."});
    ASSERT_EQ(r.size(), kLetterRecordLength);
    EXPECT_EQ(r.substr(0, 3), "042");
    EXPECT_EQ(letterTextLine(r, 1), padRight("First.", 58));
    EXPECT_EQ(letterTextLine(r, 2), padRight("\\Second.", 58));
    EXPECT_TRUE(isBlank(letterTextLine(r, 3)));
    EXPECT_EQ(r.back(), ' ');
}

}  // namespace
}  // namespace meridock
