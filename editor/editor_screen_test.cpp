// The editor's screen: the lines around the window, the colour schemes and
// the margin marker.
#include <gtest/gtest.h>

#include "editor/flow_test_support.h"

namespace meridock::qe::testing {
namespace {

using EditorScreenTest = EditorFlow;

// Checks the painted screen by running the whole editor on a letter file with scripted keys and
// then reading characters and attributes from the screen model. The runs end with the keys used up
// while the editor waits for another, which is why edit returns false and the editing screen is
// still there to inspect. Colours come from QE.CFG, written before the run; the tests without that
// file see scheme 11.
const std::string kDoubleLines(80, '\xCD');

TEST_F(EditorScreenTest, TheLinesAroundTheWindow) {
    letter("LETTER1.LTR", {"Dear friend,", "", "thank you."});
    EXPECT_FALSE(edit(""));
    // 62 double lines and the 18 characters of the status make up the 80 columns.
    EXPECT_EQ(line(1), kDoubleLines.substr(0, 62) + "WW=ON \xCD\xCDL-001 C-01");
    EXPECT_EQ(row(1), "Dear friend,");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "thank you.");
    // The name has 11 characters, so 9 of its 20 columns are filled with double lines; with the
    // fixed 16 that makes 25.
    EXPECT_EQ(line(24), "F1=HELP" + kDoubleLines.substr(0, 29) + "ESC=Quit" + kDoubleLines.substr(0, 25) +
                            "LETTER1.LTR");
    EXPECT_EQ(line(25),
              "ALT+C=Color\xB3" "D=Del.Ln.\xB3I=Ins.Ln.\xB3M=Margin\xB3O=Address\xB3P=Print\xB3"
              "R=Reformat\xB3W=WordWrap");
    EXPECT_EQ(cursor(), std::make_pair(2, 1));
}

TEST_F(EditorScreenTest, TheStatusFollowsTheCursor) {
    letter("A.LTR", numberedLines(40));
    EXPECT_FALSE(edit("<PgDn><Down><Down>abc<A-w>"));
    EXPECT_EQ(status(), "WW=OFF\xCD\xCDL-025 C-04");
    EXPECT_EQ(row(1), "Line 23");
}

struct SchemeCase {
    int colour;
    // Attribute bytes as the PC text screen holds them, background in the high half and foreground
    // in the low: 0x4E is bright yellow (E) on red (4).
    uint8_t border, window, marginColumn, keyLine;
};

class ColourSchemeTest : public EditorFlow, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(ColourSchemeTest, PaintsTheScreenInTheSchemesAttributes) {
    const SchemeCase& scheme = GetParam();
    // Two digits and the closing zero.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", scheme.colour);
    folder.write("QE.CFG", std::string("COLOR IS: ") + digits + "\r\n");
    letter("A.LTR", {"text"});
    // Margin 70 puts the marker in column 71, clear of the sampled columns 1, 40 and 80.
    EXPECT_FALSE(edit(marginKeys(70)));
    for (int column : {1, 40, 80}) {
        EXPECT_EQ(attribute(1, column), scheme.border) << column;
        EXPECT_EQ(attribute(24, column), scheme.border) << column;
        EXPECT_EQ(attribute(25, column), scheme.keyLine) << column;
        EXPECT_EQ(attribute(2, column), scheme.window) << column;
        EXPECT_EQ(attribute(23, column), scheme.window) << column;
    }
    EXPECT_EQ(attribute(2, 71), scheme.marginColumn);
    EXPECT_EQ(attribute(23, 71), scheme.marginColumn);
    // Outside the block scheme the marker changes the attribute and leaves the blank as it is.
    EXPECT_EQ(character(2, 71), ' ');
}

// Scheme 11 has a test of its own, since its blank margin cells keep the window attribute and show
// a block instead.
INSTANTIATE_TEST_SUITE_P(Schemes, ColourSchemeTest,
                         ::testing::Values(SchemeCase{1, 0x4E, 0x1F, 0x4F, 0x30},
                                           SchemeCase{2, 0x4F, 0x1E, 0x4F, 0x30},
                                           SchemeCase{3, 0x1E, 0x4F, 0x1F, 0x30},
                                           SchemeCase{4, 0x1F, 0x4E, 0x1F, 0x30},
                                           SchemeCase{5, 0x2E, 0x5F, 0x2F, 0x30},
                                           SchemeCase{6, 0x2F, 0x5E, 0x2F, 0x30},
                                           SchemeCase{7, 0x4E, 0x6F, 0x4F, 0x30},
                                           SchemeCase{8, 0x4F, 0x6E, 0x4F, 0x30},
                                           SchemeCase{9, 0x1E, 0x24, 0x1F, 0x30},
                                           SchemeCase{10, 0x1F, 0x2F, 0x1F, 0x30}));

TEST_F(EditorScreenTest, SchemeElevenMarksTheMarginWithBlocksAndReverseVideo) {
    // The line fills 80 columns, so column 71 holds the "b" just right of the margin, while the
    // rows below are blank there.
    letter("A.LTR", {std::string(70, 'a') + "bcdefghijk"});
    EXPECT_FALSE(edit(marginKeys(70)));
    EXPECT_EQ(attribute(1, 1), 0x70);
    EXPECT_EQ(attribute(2, 1), 0x07);
    EXPECT_EQ(attribute(25, 1), 0x07);
    EXPECT_EQ(character(2, 71), 'b');
    EXPECT_EQ(attribute(2, 71), 0x70);
    for (int screenLine = 3; screenLine <= 23; ++screenLine) {
        EXPECT_EQ(character(screenLine, 71), '\xDB') << screenLine;
        EXPECT_EQ(attribute(screenLine, 71), 0x07) << screenLine;
    }
    EXPECT_EQ(character(3, 72), ' ');
}

TEST_F(EditorScreenTest, WithMargin80ThereIsNoMarker) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit(""));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(attribute(3, column), 0x07);
}

TEST_F(EditorScreenTest, AltCElevenTimesComesBackToTheSameColours) {
    folder.write("QE.CFG", "COLOR IS: 05\r\n");
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<A-c>"));
    // 5 % 11 + 1 = 6.
    EXPECT_EQ(attribute(2, 1), 0x5E) << "scheme 06";
    handOff("A.LTR");
    // Eleven steps go through 06 to 11, wrap to 01 and end on the scheme they began with, so the
    // checks below also show that this run began on 05 again.
    EXPECT_FALSE(edit(repeat("<A-c>", 11)));
    EXPECT_EQ(attribute(1, 1), 0x2E);
    EXPECT_EQ(attribute(2, 1), 0x5F);
    EXPECT_EQ(attribute(25, 1), 0x30);
    EXPECT_EQ(row(1), "text");
}

TEST_F(EditorScreenTest, InsertStaysOnLineOneAfterAFullRedraw) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<Ins><A-w>"));
    EXPECT_EQ(line(1).substr(0, 6), "INSERT");
    // 0xBE is the blink bit 0x80, cyan background 0x30 and bright yellow 0x0E.
    for (int column = 1; column <= 6; ++column) EXPECT_EQ(attribute(1, column), 0xBE);
    EXPECT_EQ(attribute(1, 7), 0x70);
    EXPECT_EQ(status(), "WW=OFF\xCD\xCDL-001 C-01");
}

}  // namespace
}  // namespace meridock::qe::testing
