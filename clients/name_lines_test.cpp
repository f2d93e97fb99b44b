/*
 * Checks nameLine and cityLine against whole expected lines. Each case fills a fresh ClientRecord,
 * builds the line and compares it with the expected text padded to kPrintedLineLength, so a
 * character left behind anywhere in the 86 fails the case as well.
 */
#include "clients/name_lines.h"

#include <gtest/gtest.h>

#include "office/client_record.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

ClientRecord named(std::string_view title, std::string_view name, std::string_view suffix) {
    ClientRecord r;
    r.set(client::kTitle, title);
    r.set(client::kName, name);
    r.set(client::kSuffix, suffix);
    return r;
}

TEST(NameLine, TitleNameAndSuffix) {
    struct Case {
        std::string_view title, name, suffix, line;
    };
    // A TITLE of two words shows how the line is built: "The Rev." has its first space at 0-based
    // position 3, so NAME goes in at 4 and overwrites "Rev.".
    const Case cases[] = {
        {"Mr.", "John Smith", "Jr.", "Mr. John Smith, Jr."},
        {"", "John Smith", "", "John Smith"},
        {"", "John Smith", "III", "John Smith, III"},
        {"Dr.", "Ann Lee", "", "Dr. Ann Lee"},
        // Only the first word of TITLE stays.
        {"The Rev.", "Ann Lee", "", "The Ann Lee"},
        // A TITLE of ten letters: NAME after the space that follows it.
        {"Honourable", "Ann Lee", "MD", "Honourable Ann Lee, MD"},
        // The comma goes right after NAME's last character, inner spaces kept.
        {"Mrs.", "Mary   Jones", "Esq.", "Mrs. Mary   Jones, Esq."},
        {"", "Acme Insurance Company", "", "Acme Insurance Company"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = nameLine(named(c.title, c.name, c.suffix));
        EXPECT_EQ(line.size(), kPrintedLineLength);
        EXPECT_EQ(line, padRight(c.line, kPrintedLineLength));
    }
}

// Nothing is cut at these widths: NAME fills positions 11 to 40, the comma is at 41 and SUFFIX
// fills 43 to 54.
TEST(NameLine, FullWidthFieldsFit) {
    std::string name(30, 'N');
    std::string line = nameLine(named("Honourable", name, std::string(12, 'S')));
    EXPECT_EQ(line, padRight("Honourable " + name + ", " + std::string(12, 'S'), kPrintedLineLength));
}

TEST(CityLine, CityStateAndZip) {
    struct Case {
        std::string_view city, state, zip, line;
    };
    // STATE starts 2 and ZIP 6 positions after the end of CITY: with the 15 characters of "San
    // Luis Obispo" the comma is at 15, STATE at 17 and ZIP at 21.
    const Case cases[] = {
        {"Lakeview", "OH", "44001", "Lakeview, OH  44001"},
        {"", "OH", "44001", ", OH  44001"},
        {"San Luis Obispo", "CA", "93401-1234", "San Luis Obispo, CA  93401-1234"},
        {"Lakeview", "", "", "Lakeview,"},
        {std::string_view("Abcdefghijklmnopqrst"), "NY", "10001", "Abcdefghijklmnopqrst, NY  10001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ClientRecord r;
        r.set(client::kCity, c.city);
        r.set(client::kState, c.state);
        r.set(client::kZip, c.zip);
        EXPECT_EQ(cityLine(r), padRight(c.line, kPrintedLineLength));
    }
}

}  // namespace
}  // namespace meridock
