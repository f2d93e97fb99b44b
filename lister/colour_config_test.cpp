/*
 * Checks how colour rules are read and how a name's colour is looked up from them. The parsing
 * tests pass their text directly to parseColourConfig, while those about finding the file go
 * through loadColourConfig with a real directory. No state is shared, so each test builds its own
 * configuration and the order they run in does not matter.
 */
#include "lister/colour_config.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "services/testing.h"

namespace meridock {
namespace {

TEST(ColourConfig, WithoutTheFileTheDefaultsHold) {
    testing::OfficeFolder office;
    ColourConfig config = loadColourConfig(office.path());
    EXPECT_FALSE(config.found);
    EXPECT_TRUE(config.rules.empty());
    EXPECT_EQ(config.fileColour, 7);
    EXPECT_EQ(config.directoryColour, 15);
    EXPECT_EQ(config.sizeColour, 14);
    // With no rules at all, the lookup falls through to the default file colour.
    EXPECT_EQ(config.fileNameColour("A.LTR"), 7);
}

TEST(ColourConfig, TheFirstThreeRulesGiveTheDisplayColours) {
    ColourConfig config = parseColourConfig("; colours\nTXT=3\nDIR=11\nSIZ=30\nLTR=14\n");
    EXPECT_TRUE(config.found);
    // The comment line takes no place in the list, so TXT is rule 0 and sets the file colour.
    ASSERT_EQ(config.rules.size(), 4u);
    EXPECT_EQ(config.fileColour, 3);
    EXPECT_EQ(config.directoryColour, 11);
    EXPECT_EQ(config.sizeColour, 30);
    // They are extension rules as well.
    EXPECT_EQ(config.fileNameColour("NOTES.TXT"), 3);
    EXPECT_EQ(config.fileNameColour("A.LTR"), 14);
}

// A file that is present but short of rules differs from a missing one: the colours it does not
// give become 0 instead of keeping 7, 15 and 14.
TEST(ColourConfig, AMissingDisplayColourIsBlack) {
    ColourConfig single = parseColourConfig("LTR=14\r\n");
    EXPECT_EQ(single.fileColour, 14);
    EXPECT_EQ(single.directoryColour, 0);
    EXPECT_EQ(single.sizeColour, 0);
    EXPECT_EQ(single.fileNameColour("LETTER.LTR"), 14);
    // README matches no rule, but the only rule, LTR, is also the first and so sets the file
    // colour to 14.
    EXPECT_EQ(single.fileNameColour("README"), 14);

    ColourConfig empty = parseColourConfig("; nothing but a comment\n\n");
    EXPECT_TRUE(empty.found);
    EXPECT_EQ(empty.fileColour, 0);
    EXPECT_EQ(empty.directoryColour, 0);
    EXPECT_EQ(empty.sizeColour, 0);
}

TEST(ColourConfig, HowARuleIsRead) {
    struct RuleCase {
        const char* line;
        const char* name;
        int colour;
    };
    // None of these lines ends in a newline, so each also tests the end of the text. 255 is the
    // largest number kept and 256 already gives 0. A name may be longer than three letters, and
    // "=7" still counts as a rule, with an empty name.
    constexpr RuleCase kCases[] = {
        {"LTR=14", "LTR", 14},
        {"ltr=14", "LTR", 14},
        {"LTR=  30 yellow on blue", "LTR", 30},
        {"LTR = 12", "LTR", 12},
        {"LTR=14=9", "LTR", 14},
        {"LTR=", "LTR", 0},
        {"LTR=yellow", "LTR", 0},
        {"LTR", "LTR", 0},
        {"LTR=255", "LTR", 255},
        {"LTR=256", "LTR", 0},
        {"LTR=99999999999999999999", "LTR", 0},
        {"HTML=13", "HTML", 13},
        {"=7", "", 7},
    };
    for (const RuleCase& c : kCases) {
        ColourConfig config = parseColourConfig(c.line);
        // This must stop the test on failure, since the checks below index the first rule.
        ASSERT_EQ(config.rules.size(), 1u) << c.line;
        EXPECT_EQ(config.rules[0].name, c.name) << c.line;
        EXPECT_EQ(config.rules[0].colour, c.colour) << c.line;
    }
}

TEST(ColourConfig, LinesSkippedSplitAndCounted) {
    // A line of 49 characters is one rule; a longer one goes on as a rule of its own.
    std::string fortyNine = "LTR=14" + std::string(43, ' ');
    ASSERT_EQ(fortyNine.size(), 49u);
    EXPECT_EQ(parseColourConfig(fortyNine + "\n").rules.size(), 1u);
    // These 55 characters before the newline split into 49 and 6, and the second piece is exactly
    // "BAK=12".
    ColourConfig longLine = parseColourConfig(fortyNine + "BAK=12\n");
    ASSERT_EQ(longLine.rules.size(), 2u);
    EXPECT_EQ(longLine.rules[1].name, "BAK");
    EXPECT_EQ(longLine.rules[1].colour, 12);
    // A comment that runs past 49 characters goes on as a rule.
    EXPECT_EQ(parseColourConfig(";" + std::string(60, '-')).rules.size(), 1u);

    // Reading stops after 30 rules; Ctrl-Z ends the file.
    std::string many;
    // Forty rules, X0 to X39, are ten more than the limit, so the last one kept is X29.
    for (int n = 0; n < 40; ++n) many += "X" + std::to_string(n) + "=" + std::to_string(n) + "\n";
    ColourConfig thirty = parseColourConfig(many);
    ASSERT_EQ(thirty.rules.size(), 30u);
    EXPECT_EQ(thirty.rules.back().name, "X29");
    // The literal is broken after \x1A because a hex escape takes in every hex digit that follows,
    // and the B and A of "BAK" are such digits. The BAK rule lies behind the Ctrl-Z and is not
    // read.
    EXPECT_EQ(parseColourConfig("LTR=14\n\x1A"
                                "BAK=12\n")
                  .rules.size(),
              1u);
}

TEST(ColourConfig, TheLastMatchingRuleWins) {
    // "ltr" is stored in capitals, so the last two lines name the same extension and the later
    // colour, 12, is found first.
    ColourConfig config = parseColourConfig("TXT=7\nDIR=15\nSIZ=14\nLTR=10\nltr=12\n");
    EXPECT_EQ(config.fileNameColour("A.LTR"), 12);
}

TEST(ColourConfig, TheExtensionIsTheTextAfterTheFirstDot) {
    // The first three rules fix the file colour at 7, which tells a name without a match apart
    // from the 10, 12 and 13 of the rules under test.
    ColourConfig config = parseColourConfig("TXT=7\nDIR=15\nSIZ=14\nB=10\nC=12\n=13\n");
    EXPECT_EQ(config.fileNameColour("A.B.C"), 10);
    EXPECT_EQ(config.fileNameColour("README"), 7);
    EXPECT_EQ(config.fileNameColour("a.b"), 10);
    // A name without an extension never meets a rule without a name.
    EXPECT_EQ(config.fileNameColour("NAME."), 7);
}

TEST(ColourConfig, TheFileIsFoundWhateverTheCaseOfItsName) {
    testing::OfficeFolder office;
    // The name is written in capitals while the loader asks for it in small letters, which a
    // case-sensitive file system would not match by itself.
    office.write("TINTLIST.CFG", "LTR=14\n");
    ColourConfig config = loadColourConfig(office.path());
    EXPECT_TRUE(config.found);
    // 14 instead of the default 7 shows that the contents were read too.
    EXPECT_EQ(config.fileColour, 14);
}

TEST(ColourConfig, TheSuppliedFileColoursEachKindApart) {
    // The macro must expand to a string literal, as it is joined to "/data" at compile time.
    ColourConfig config = loadColourConfig(MERIDOCK_SOURCE_DIR "/data");
    ASSERT_TRUE(config.found);
    // The display colours are the built-in ones.
    EXPECT_EQ(config.fileColour, 7);
    EXPECT_EQ(config.directoryColour, 15);
    EXPECT_EQ(config.sizeColour, 14);
    // Comments all fit their 49 characters: every rule is one that was meant.
    for (const ColourRule& rule : config.rules) EXPECT_EQ(rule.name.size(), 3u) << rule.name;

    const uint8_t letter = config.fileNameColour("RNOTE001.LTR");
    const uint8_t backup = config.fileNameColour("RNOTE001.BAK");
    const uint8_t data = config.fileNameColour("MERIDOCK.DAT");
    const uint8_t configuration = config.fileNameColour("MERIDOCK.CFG");
    EXPECT_EQ(config.fileNameColour("LETTER.INF"), data);
    std::vector<uint8_t> kinds = {
        letter,           backup, data, configuration, config.fileColour, config.directoryColour,
        config.sizeColour};
    // adjacent_find compares neighbours only, so equal colours must first be sorted together.
    // Reaching the end means that all seven colours differ.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(std::adjacent_find(kinds.begin(), kinds.end()), kinds.end());
}

}  // namespace
}  // namespace meridock
