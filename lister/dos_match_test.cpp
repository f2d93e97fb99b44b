#include "lister/dos_match.h"

#include <gtest/gtest.h>

namespace meridock {
namespace {

struct MatchCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(DosMatch, StarsQuestionMarksDotsAndCase) {
    constexpr MatchCase kCases[] = {
        // "*.*" takes everything, names without a dot too.
        {"LETTER.LTR", "*.*", true},
        {"README", "*.*", true},
        {"A.B.C", "*.*", true},
        // An extension pattern, letters without regard to case.
        {"rnote001.ltr", "*.LTR", true},
        {"RNOTE001.LTR", "*.ltr", true},
        {"RNOTE001.BAK", "*.LTR", false},
        {"README", "*.LTR", false},
        {"LTR", "*.LTR", false},
        // A prefix before the star.
        {"RNOTE001.LTR", "R*.*", true},
        {"MERIDOCK.CFG", "R*.*", false},
        // "?" is one character, or nothing where the name's part has ended.
        {"DOC1.LTR", "DOC?.LTR", true},
        {"DOC12.LTR", "DOC?.LTR", false},
        {"DOC.LTR", "DOC?.LTR", true},
        {"DOC1.LTR", "DOC??.LTR", true},
        {"AB", "???", true},
        {"AB.C", "???", false},
        {"A.B", "A?B", false},
        // A "." also matches the end of a name.
        {"README", "README.", true},
        {"README", "README.*", true},
        {"README.TXT", "README.", false},
        {"A", "A.B", false},
        // Names given in full.
        {"A-READ.1ST", "a-read.1st", true},
        {"A-READ.1ST", "A-READ.2ND", false},
        {"", "*.*", true},
        {"X", "", false},
    };
    for (const MatchCase& c : kCases)
        EXPECT_EQ(matchesDosPattern(c.name, c.pattern), c.matches)
            << c.name << " against " << c.pattern;
}

}  // namespace
}  // namespace meridock
