#include "lister/search_pattern.h"

#include <gtest/gtest.h>

namespace meridock {
namespace {

struct PatternCase {
    std::optional<std::string_view> argument;
    const char* text;
    const char* directory;
    const char* names;
    char drive;
};

TEST(SearchPattern, FromTheArgument) {
    const PatternCase kCases[] = {
        {std::nullopt, "*.*", "", "*.*", 0},
        // With an extension the argument is the pattern.
        {"*.LTR", "*.LTR", "", "*.LTR", 0},
        {"LETTERS\\*.LTR", "LETTERS\\*.LTR", "LETTERS\\", "*.LTR", 0},
        {"a-read.1st", "a-read.1st", "", "a-read.1st", 0},
        // A name without extension is a subdirectory.
        {"LETTERS", "LETTERS\\*.*", "LETTERS\\", "*.*", 0},
        {"C:\\OFFICE\\LETTERS", "C:\\OFFICE\\LETTERS\\*.*", "C:\\OFFICE\\LETTERS\\", "*.*", 'C'},
        {"old/letters", "old/letters/*.*", "old/letters/", "*.*", 0},
        // Neither name nor extension: that directory or drive.
        {"A:", "A:*.*", "A:", "*.*", 'A'},
        {"c:\\", "c:\\*.*", "c:\\", "*.*", 'C'},
        {"LETTERS/", "LETTERS/*.*", "LETTERS/", "*.*", 0},
        {"", "*.*", "", "*.*", 0},
        // A drive with a pattern of its own.
        {"b:*.BAK", "b:*.BAK", "b:", "*.BAK", 'B'},
        // A dot in a directory's name is not an extension.
        {"v1.2/NOTES", "v1.2/NOTES/*.*", "v1.2/NOTES/", "*.*", 0},
    };
    for (const PatternCase& c : kCases) {
        SearchPattern pattern = searchPattern(c.argument);
        std::string shown(c.argument.value_or("(none)"));
        EXPECT_EQ(pattern.text, c.text) << shown;
        EXPECT_EQ(pattern.directory, c.directory) << shown;
        EXPECT_EQ(pattern.names, c.names) << shown;
        EXPECT_EQ(pattern.drive, c.drive) << shown;
    }
}

}  // namespace
}  // namespace meridock
