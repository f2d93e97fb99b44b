#include "services/screen/style.h"

#include <gtest/gtest.h>

#include "services/screen/position.h"

namespace meridock {
namespace {

TEST(StyleTest, AttributeBytesOfTheStylesInUse) {
    struct Case {
        TextStyle style;
        uint8_t attribute;
    };
    using namespace colour;
    const Case cases[] = {
        {TextStyle{}, 0x07},
        {brightStyle(kWhite, kBlack), 0x0F},
        {brightStyle(kWhite, kBlue), 0x1F},
        {brightStyle(kWhite, kRed), 0x4F},
        {brightStyle(kYellow, kRed), 0x4E},
        {style(kYellow, kBlack), 0x06},  // brown without intensity
        {brightStyle(kWhite, kGreen), 0x2F},
        {style(kBlue, kCyan), 0x31},
        {kInvisibleStyle, 0x00},
        {style(kWhite, kBlue, true, true), 0x9F},
        {kReverseStyle, 0x70},
        {TextStyle{kYellow, kBlue, true, false, true, false},
         0x69},                                         // colours swap, intensity stays
        {TextStyle{Rgb{3, 4, 5}, Rgb{4, 0, 0}}, 0x43},  // 4 or more switches a bit on
    };
    for (const Case& c : cases) EXPECT_EQ(attributeOf(c.style), c.attribute);
}

TEST(StyleTest, OpenColoursComeFromTheForm) {
    TextStyle open{std::nullopt, colour::kRed, true};
    EXPECT_EQ(attributeOf(open, 0x17), 0x4F);
    EXPECT_EQ(attributeOf(TextStyle{}, 0x1E), 0x1E);
}

TEST(StyleTest, MonochromeIgnoresColoursAndUnderlineMeansBlue) {
    TextStyle underline{colour::kYellow, colour::kRed, false, true};
    EXPECT_EQ(attributeOf(underline, kDefaultAttribute, true), 0x01);
    EXPECT_EQ(attributeOf(underline, kDefaultAttribute, false), 0x46);
    EXPECT_EQ(attributeOf(brightStyle(colour::kYellow, colour::kRed), kDefaultAttribute, true),
              0x0F);
}

TEST(PositionTest, FourAndSixDigits) {
    EXPECT_EQ(parsePosition("2401"), (Position{24, 1}));
    EXPECT_EQ(parsePosition("2580"), (Position{25, 80}));
    EXPECT_EQ(parsePosition("005017"), (Position{5, 17}));
    EXPECT_EQ(parsePosition("24a1"), (Position{1, 1}));
    EXPECT_EQ(parsePosition("123"), (Position{1, 1}));
    EXPECT_EQ(parsePosition("2580").cell(), 1999);
}

}  // namespace
}  // namespace meridock
