#include "lister/listing_screen.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace meridock {
namespace {

// Entries F0001.TXT, F0002.TXT, ... of 100 bytes each.
Listing numberedFiles(int count) {
    std::vector<ListingEntry> found;
    for (int n = 1; n <= count; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.TXT", n);
        found.push_back({name, 100, false});
    }
    return makeListing(found);
}

std::string trimmed(const std::string& line) {
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

const std::string kBottomRule = [] {
    std::string rule(80, '\xCD');
    rule[19] = rule[39] = rule[59] = '\xCF';
    return rule;
}();

// Draws a listing, recording what line 25 showed at each page prompt.
struct Drawn {
    TextScreen screen;
    std::vector<std::string> prompts;
    std::vector<uint8_t> promptColours;
    Position end;

    Drawn(const Listing& listing, const ColourConfig& colours = {},
          ListingHeader header = {"*.*", 0}) {
        end = drawListing(screen, listing, colours, header, [&] {
            prompts.push_back(trimmed(screen.lineText(25)));
            promptColours.push_back(screen.at(25, 5).attribute);
        });
    }
    std::string line(int n) const { return trimmed(screen.lineText(n)); }
};

TEST(ListingScreen, RowsRunDownTheColumnsThenAcross) {
    Drawn drawn(numberedFiles(9));
    EXPECT_EQ(drawn.line(5),
              "F0001.TXT       100\xB3"
              "F0004.TXT       100\xB3"
              "F0007.TXT       100\xB3");
    EXPECT_EQ(drawn.line(7),
              "F0003.TXT       100\xB3"
              "F0006.TXT       100\xB3"
              "F0009.TXT       100\xB3");
    EXPECT_EQ(drawn.line(8), kBottomRule);
    EXPECT_TRUE(drawn.prompts.empty());
}

TEST(ListingScreen, APromptBeforeThe21stAnd41stRows) {
    Drawn drawn(numberedFiles(164));  // 41 rows
    ASSERT_EQ(drawn.prompts.size(), 2u);
    EXPECT_EQ(drawn.prompts[0], "    <Press any key to continue..>");
    EXPECT_EQ(drawn.prompts[1], "    <Press any key to continue..>");
    // In the colour last written: the sizes of the fourth column.
    EXPECT_EQ(drawn.promptColours[0], 0x0E);
    // The last row ends on line 22 after the rule and the summary took their lines.
    EXPECT_EQ(drawn.line(22).substr(0, 9), "F0041.TXT");
    EXPECT_EQ(drawn.line(23), kBottomRule);
    EXPECT_EQ(drawn.line(24).substr(0, 21), "Available disk space:");
    EXPECT_EQ(drawn.line(25), std::string(24, ' ') + "*** No TINTLIST.CFG found ***");
}

TEST(ListingScreen, ThePromptTakesTheColourLastWritten) {
    // 81 entries: 21 rows, the fourth column empty, so the last colour is a separator's.
    Drawn drawn(numberedFiles(81));
    ASSERT_EQ(drawn.prompts.size(), 1u);
    EXPECT_EQ(drawn.promptColours[0], 0x0B);
    // The prompt is hidden, not erased: what the 21st row did not cover stays black on black.
    EXPECT_EQ(drawn.screen.lineText(22).substr(0, 12), "F0021.TXTs a");
    EXPECT_EQ(drawn.screen.at(22, 10).attribute, 0x00);
}

TEST(ListingScreen, WhereTheRuleAndSummaryGo) {
    struct Case {
        int entries;
        int ruleLine;
        int summaryLine;  // with "No TINTLIST.CFG" below it when there is a line
    };
    constexpr Case kCases[] = {
        {3, 6, 7},     {76, 24, 25},  // 19 rows: the summary on line 25 and no message
        {80, 23, 24},                 // 20 rows: the whole screen scrolls twice
        {84, 23, 24},                 // 21 rows
        {500, 23, 24},
    };
    for (const Case& c : kCases) {
        Drawn drawn(numberedFiles(c.entries));
        EXPECT_EQ(drawn.line(c.ruleLine), kBottomRule) << c.entries;
        EXPECT_EQ(drawn.line(c.summaryLine).substr(0, 21), "Available disk space:") << c.entries;
        if (c.summaryLine < 25) {
            EXPECT_EQ(drawn.line(c.summaryLine + 1),
                      std::string(24, ' ') + "*** No TINTLIST.CFG found ***")
                << c.entries;
        }
    }
}

TEST(ListingScreen, ExactlyTwentyRowsScrollTheWholeScreen) {
    Drawn drawn(numberedFiles(80));
    EXPECT_TRUE(drawn.prompts.empty());
    // The title bar has gone over the top; the path line is on line 1.
    EXPECT_EQ(drawn.line(1).substr(0, 8), "  Path =");
    EXPECT_EQ(drawn.line(3).substr(0, 9), "F0001.TXT");
    EXPECT_EQ(drawn.line(22).substr(0, 9), "F0020.TXT");
    EXPECT_EQ(drawn.line(23), kBottomRule);
    EXPECT_EQ(drawn.line(24).substr(0, 21), "Available disk space:");
    // The line scrolled in for the summary is white on black.
    EXPECT_EQ(drawn.screen.at(25, 1).attribute, 0x0F);
}

TEST(ListingScreen, NoEntries) {
    Drawn drawn(makeListing({}));
    EXPECT_EQ(drawn.line(5), std::string(19, ' ') + "******** No matching files found ********");
    EXPECT_EQ(drawn.screen.at(5, 20).attribute, 0x4F);
    EXPECT_EQ(drawn.line(6), kBottomRule);
    EXPECT_EQ(drawn.line(7).substr(0, 21), "Available disk space:");
    EXPECT_EQ(drawn.line(3),
              "  Path =  *.*                                  Directories = 0     Files =  0");
}

TEST(ListingScreen, PastFiveHundredEntriesALineSaysHowManyMore) {
    Drawn drawn(numberedFiles(734));
    // 125 rows and the notice: six prompts, the last before the 121st line.
    EXPECT_EQ(drawn.prompts.size(), 6u);
    EXPECT_EQ(drawn.line(22),
              std::string(19, ' ') + "******** 234 more entries not listed ********");
    EXPECT_EQ(drawn.screen.at(22, 20).attribute, 0x4F);
    EXPECT_EQ(drawn.line(21).substr(0, 9), "F0125.TXT");
    EXPECT_EQ(drawn.line(21).substr(60, 9), "F0500.TXT");
    // The counts and the total are those of the listed entries.
    EXPECT_EQ(drawn.line(24).substr(65), "   50000 bytes");
}

TEST(ListingScreen, LongNamesAndWideNumbersKeepTheirColumns) {
    ColourConfig colours = parseColourConfig("TXT=7\nDIR=15\nSIZ=14\nLTR=10\n");
    Listing listing = makeListing(
        {{"quarterly-report.ltr", 1'234'567'890, false}, {"a-very-long-folder", 0, true}});
    Drawn drawn(listing, colours,
                {"/home/agent/office/letters/old/quarterly/*.ltr", 500'107'862'016});
    EXPECT_EQ(drawn.line(5), "a-very-long\xAF<DIR>  \xB3quarterly-r\xAF  1177M\xB3" +
                                 std::string(19, ' ') + "\xB3");
    EXPECT_EQ(drawn.screen.at(5, 21).attribute, 10);  // coloured by its whole name's extension
    EXPECT_EQ(drawn.line(3),
              "  Path =  \xAE/office/letters/old/quarterly/*.ltr Directories = 1     "
              "Files =  1");
    EXPECT_EQ(drawn.line(7),
              "Available disk space:   476940 MB               Listing contains:"
              " 1205632 KB");
}

TEST(ListingScreen, TheCursorEndsBelowTheLastLine) {
    EXPECT_EQ(Drawn(numberedFiles(3)).end, (Position{9, 1}));
    EXPECT_EQ(Drawn(numberedFiles(3), parseColourConfig("LTR=14")).end, (Position{8, 1}));
    // On line 25 it stays after the text.
    EXPECT_EQ(Drawn(numberedFiles(80)).end, (Position{25, 54}));
    EXPECT_EQ(Drawn(numberedFiles(76)).end, (Position{25, 80}));
}

}  // namespace
}  // namespace meridock
