#include "io/vcard.h"

#include <gtest/gtest.h>

namespace meridock {
namespace {

TEST(VcardTest, PropertiesParametersAndFoldedLines) {
    VcardFile file = readVcards(
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "item1.TEL;HOME;VOICE:555-0101\r\n"
        "TEL;TYPE=work,pref:555-0102\r\n"
        "ADR;LABEL=\"12 Elm; Lakeview\";TYPE=home:;;12 Elm St;Lake\r\n"
        " view;OH;44001;\r\n"
        "NOTE:one\\ntwo\\, three\\; four \\\\ five\r\n"
        "END:VCARD\r\n");
    ASSERT_TRUE(file.problems.empty());
    ASSERT_EQ(file.cards.size(), 1u);
    const Vcard& card = file.cards[0];
    EXPECT_EQ(card.line, 1);
    const VcardProperty* home = card.first("TEL");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->hasType("home"));
    EXPECT_TRUE(home->hasType("VOICE"));
    EXPECT_EQ(home->value, "555-0101");
    ASSERT_EQ(card.all("TEL").size(), 2u);
    EXPECT_TRUE(card.all("TEL")[1]->hasType("work"));
    EXPECT_TRUE(card.all("TEL")[1]->hasType("pref"));
    const VcardProperty* adr = card.first("ADR");
    ASSERT_NE(adr, nullptr);
    EXPECT_EQ(adr->line, 5);
    EXPECT_EQ(vcardComponents(adr->value),
              (std::vector<std::string>{"", "", "12 Elm St", "Lakeview", "OH", "44001", ""}));
    EXPECT_EQ(vcardText(card.first("NOTE")->value), "one\ntwo, three; four \\ five");
}

TEST(VcardTest, CardsThatCannotBeReadAreReportedByLine) {
    VcardFile file = readVcards(
        "BEGIN:VCARD\nVERSION:2.1\nFN:Old\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:No version\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nthis is not a property\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nFN:Good\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nFN:Cut off\n");
    ASSERT_EQ(file.cards.size(), 1u);
    EXPECT_EQ(vcardText(file.cards[0].first("FN")->value), "Good");
    ASSERT_EQ(file.problems.size(), 4u);
    EXPECT_EQ(file.problems[0].line, 1);
    EXPECT_EQ(file.problems[0].message, "vCard version 2.1 is not read (3.0 and 4.0 are)");
    EXPECT_EQ(file.problems[1].line, 5);
    EXPECT_EQ(file.problems[1].message, "the card has no VERSION");
    EXPECT_EQ(file.problems[2].line, 8);
    EXPECT_EQ(file.problems[2].message, "line 10 is not a vCard property");
    EXPECT_EQ(file.problems[3].line, 16);
    EXPECT_EQ(file.problems[3].message, "a card without END:VCARD");
}

TEST(VcardTest, LongLinesFoldAt75OctetsBetweenCharacters) {
    std::string value;
    for (int i = 0; i < 40; ++i) value += "\xC3\xA9";  // 80 octets of e-acute
    std::string written = vcardLine("NOTE:" + value);
    size_t firstBreak = written.find("\r\n");
    EXPECT_LE(firstBreak, 75u);
    EXPECT_EQ(written.substr(firstBreak, 3), "\r\n ");
    // Unfolded, it is the line again.
    VcardFile file = readVcards("BEGIN:VCARD\r\nVERSION:4.0\r\n" + written + "END:VCARD\r\n");
    ASSERT_EQ(file.cards.size(), 1u);
    EXPECT_EQ(file.cards[0].first("NOTE")->value, value);
    EXPECT_EQ(vcardLine("FN:short"), "FN:short\r\n");
}

TEST(VcardTest, EscapedTextReadsBack) {
    std::string text = "a,b;c\\d\ne";
    EXPECT_EQ(vcardEscape(text), "a\\,b\\;c\\\\d\\ne");
    EXPECT_EQ(vcardText(vcardEscape(text)), text);
    EXPECT_EQ(vcardComponents(vcardEscape("x;y") + ";" + vcardEscape("z")),
              (std::vector<std::string>{"x;y", "z"}));
}

}  // namespace
}  // namespace meridock
