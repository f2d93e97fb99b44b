/*
 * Checks the reader and the writing helpers through the public functions alone. Cards are given as
 * literal text, so line ends, folds and raw bytes are exactly those under test. The later tests
 * also read written text back, which ties vcardLine and vcardEscape to their counterparts.
 */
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
    // One query is in lower case and the next in capitals, because hasType ignores the case of
    // what it is asked.
    EXPECT_TRUE(home->hasType("home"));
    EXPECT_TRUE(home->hasType("VOICE"));
    EXPECT_EQ(home->value, "555-0101");
    ASSERT_EQ(card.all("TEL").size(), 2u);
    EXPECT_TRUE(card.all("TEL")[1]->hasType("work"));
    EXPECT_TRUE(card.all("TEL")[1]->hasType("pref"));
    const VcardProperty* adr = card.first("ADR");
    ASSERT_NE(adr, nullptr);
    EXPECT_EQ(adr->line, 5);
    // Six semicolons give seven components, the empty ones included, so the positions of street
    // and town hold.
    EXPECT_EQ(vcardComponents(adr->value),
              (std::vector<std::string>{"", "", "12 Elm St", "Lakeview", "OH", "44001", ""}));
    EXPECT_EQ(vcardText(card.first("NOTE")->value), "one\ntwo, three; four \\ five");
}

TEST(VcardTest, CardsThatCannotBeReadAreReportedByLine) {
    VcardFile file = readVcards(
        "BEGIN:VCARD\nVERSION:5.0\nFN:Future\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:No version\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nthis is not a property\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nFN:Good\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nFN:Cut off\n");
    ASSERT_EQ(file.cards.size(), 2u);
    EXPECT_EQ(vcardText(file.cards[0].first("FN")->value), "No version");
    EXPECT_EQ(vcardText(file.cards[1].first("FN")->value), "Good");
    ASSERT_EQ(file.problems.size(), 3u);
    EXPECT_EQ(file.problems[0].line, 1);
    EXPECT_EQ(file.problems[0].message, "vCard version 5.0 is not read (2.1, 3.0 and 4.0 are)");
    // The problem carries the line where the card begins; the message names the offending line
    // itself.
    EXPECT_EQ(file.problems[1].line, 8);
    EXPECT_EQ(file.problems[1].message, "line 10 is not a vCard property");
    EXPECT_EQ(file.problems[2].line, 16);
    EXPECT_EQ(file.problems[2].message, "a card without END:VCARD");
}

// vCard 2.1 as address books of phones write it: bare types, quoted-printable
// values with soft line breaks, a character set named.
TEST(VcardTest, Version21ValuesAreDecoded) {
    VcardFile file = readVcards(
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Jos=C3=A9\r\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE:First line=0D=0A=\r\n"
        "second line\r\n"
        "ADR;HOME;CHARSET=ISO-8859-1:;;12 Rue de l'=C9glise;Montr=E9al;QC;H2X 1Y4;\r\n"
        "TEL;HOME;VOICE:514-555-0101\r\n"
        "END:VCARD\r\n");
    ASSERT_TRUE(file.problems.empty());
    ASSERT_EQ(file.cards.size(), 1u);
    const Vcard& card = file.cards[0];
    EXPECT_EQ(vcardComponents(card.first("N")->value), (std::vector<std::string>{"M\xC3\xBCller", "Jos\xC3\xA9"}));
    // The "=0D=0A" is a real line break in the value, while the "=" after it only joins the two
    // physical lines and disappears.
    EXPECT_EQ(vcardText(card.first("NOTE")->value), "First line\r\nsecond line");
    // Not quoted-printable, so "=C9" stays; the Latin-1 byte would be made UTF-8.
    EXPECT_EQ(vcardComponents(card.first("ADR")->value)[3], "Montr=E9al");
    EXPECT_TRUE(card.first("TEL")->hasType("home"));
    // The literal is split after \xE9 because a hexadecimal escape would otherwise take in the
    // following "e" as another digit.
    VcardFile latin1 = readVcards("BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1:Ren\xE9" "e\nEND:VCARD\n");
    ASSERT_EQ(latin1.cards.size(), 1u);
    EXPECT_EQ(vcardText(latin1.cards[0].first("FN")->value), "Ren\xC3\xA9" "e");
}

// "NOTE:" and the value make 85 octets. The first line takes 5 + 70 = 75, ending after the 35th
// character, and the other 10 octets follow the fold.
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
    // The parts are escaped one by one and joined with a bare semicolon, so only that one
    // separates components.
    EXPECT_EQ(vcardComponents(vcardEscape("x;y") + ";" + vcardEscape("z")),
              (std::vector<std::string>{"x;y", "z"}));
}

}  // namespace
}  // namespace meridock
