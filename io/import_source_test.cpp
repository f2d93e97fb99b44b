/*
 * Reads vCard and CSV texts with the two import sources alone, with no client file behind them. A
 * text goes into vcardSource or csvSource, readAll drains the source that comes back, and the
 * tests compare field values, the notes of a row and the notes of the whole file. A CSV source
 * also reports through an error string, which the tests look at before they touch the rows.
 * Non-ASCII text is spelled as UTF-8 bytes, and a literal is split where the next letter would be
 * read as one more hex digit.
 */
#include "io/import_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace meridock {
namespace {

using F = ExchangeField;

// The bytes of one file in io/testdata. Binary mode keeps CR LF as it stands; a file that cannot
// be opened gives an empty text, so the test fails at its row count.
std::string sample(const char* name) {
    std::ifstream in(std::filesystem::path(MERIDOCK_SOURCE_DIR) / "io" / "testdata" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string value(const SourceRow& row, F field) { return row.values[field].value_or("<none>"); }

using Lines = std::vector<std::string>;

// A source read to its end.
struct Read {
    // Rows and problems are kept apart, so the order between the two is lost; their line numbers
    // still give it.
    std::vector<SourceRow> rows;
    std::vector<SourceProblem> problems;
    Lines notes;
};
// Takes the source over and reads it out. A null source, which csvSource returns for a mapping
// that does not fit, gives an empty Read, so the caller has to check the error itself.
Read readAll(std::unique_ptr<ImportSource> source) {
    Read read;
    if (!source) return read;
    std::variant<SourceRow, SourceProblem> item;
    while (source->next(item)) {
        if (auto* row = std::get_if<SourceRow>(&item))
            read.rows.push_back(std::move(*row));
        else
            read.problems.push_back(std::get<SourceProblem>(item));
    }
    // Copied after the loop, not before it: counts such as "7 cards without a VERSION line" are
    // complete only when the last card is read.
    read.notes = source->notes;
    return read;
}

// khard: a person with ORG and a job TITLE, an e-mail, a cell phone, the
// country in ADR, "+1 802 555 0177", a UID and REV.
TEST(ImportSourceTest, AKhardCardKeepsWhatHasNoFieldInTheMemo) {
    // The sample is a temporary that the source merely views. It lives to the end of this
    // statement, and readAll has finished with the source by then.
    Read source = readAll(vcardSource(sample("khard-0.18-export.vcf")));
    ASSERT_TRUE(source.problems.empty());
    EXPECT_TRUE(source.notes.empty());
    ASSERT_EQ(source.rows.size(), 1u);
    const SourceRow& row = source.rows[0];
    EXPECT_EQ(value(row, F::Name), "Ren\xC3\xA9" "e Dubois-Lef\xC3\xA8vre");
    EXPECT_EQ(value(row, F::Title), "Ms.");
    EXPECT_EQ(value(row, F::Suffix), "PhD");
    // Empty although the card has an ORG: with a personal name it stays a person, and the ORG
    // becomes the "Company:" line of the memo.
    EXPECT_EQ(value(row, F::RecordType), "");
    EXPECT_EQ(value(row, F::Address1), "14 Chemin du Moulin");
    EXPECT_EQ(value(row, F::Address2), "B\xC3\xA2timent B");
    // Without its +1 the number is 802-555-0177, exactly the 12 characters of the field.
    EXPECT_EQ(value(row, F::HomePhone), "802-555-0177");
    EXPECT_EQ(value(row, F::WorkPhone), "802-555-0178");
    EXPECT_EQ(value(row, F::BirthDate), "1942-06-15");
    // The NOTE comes first, then the labelled lines. These are six of the memo's eight lines, so
    // nothing is left over to be named in a note.
    EXPECT_EQ(value(row, F::Memo),
              "First line of note Second line of note\n"
              "Company: Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale d'Assurances\n"
              "Job title: Underwriter\n"
              "Country: USA\n"
              "Cell phone: 555-867-5309\n"
              "E-mail: renee@example.org");
    EXPECT_EQ(row.notes, Lines{});
}

// RFC 6350: tel: URIs with an extension, a birthday without a year.
TEST(ImportSourceTest, TelUrisAndABirthdayWithoutAYear) {
    Read source = readAll(vcardSource(sample("vcard-4.0-tel-uri.vcf")));
    ASSERT_EQ(source.rows.size(), 1u);
    const SourceRow& row = source.rows[0];
    EXPECT_EQ(value(row, F::HomePhone), "802-555-0144");
    // The field takes the 12 characters of the number alone; with " ext. 12" it would be 20, so
    // the full form goes into the memo.
    EXPECT_EQ(value(row, F::WorkPhone), "802-555-0199");
    EXPECT_EQ(value(row, F::BirthDate), "--0415");
    EXPECT_EQ(value(row, F::Memo), "Line one\nLine two\nCountry: USA\nWork phone: 802-555-0199 ext. 12");
}

TEST(ImportSourceTest, AbookCardsWithoutAVersionAreReadAs30) {
    Read source = readAll(vcardSource(sample("abook-0.6.1-export.vcf")));
    EXPECT_TRUE(source.problems.empty());
    EXPECT_EQ(source.notes, Lines{"7 cards without a VERSION line read as vCard 3.0"});
    ASSERT_EQ(source.rows.size(), 7u);
    EXPECT_EQ(value(source.rows[0], F::Name), "Zo\xC3\xAB Bront\xC3\xAB-Smith");
    EXPECT_EQ(value(source.rows[0], F::HomePhone), "802-555-0144");
    // Without dashes, unlike the 1942-06-15 of the first test: the source does not bring dates to
    // one form.
    EXPECT_EQ(value(source.rows[4], F::BirthDate), "20251111");
    EXPECT_EQ(value(source.rows[2], F::Memo), "Met at fair; wants quote\nSecond line, with comma\n\xC3\x91" "and\xC3\xBA l\xC3\xADnea tr");
}

TEST(ImportSourceTest, WhatTheMemoHasNoRoomForIsNamed) {
    // A doubled backslash before n puts a vCard line break inside the NOTE value, while CR LF ends
    // the property. Ann's NOTE has seven lines, which leaves room for one more in the memo.
    Read source = readAll(vcardSource(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann\r\n"
        "NOTE:1\\n2\\n3\\n4\\n5\\n6\\n7\r\n"
        "TEL;TYPE=home:+44 20 7946 0958\r\n"
        "EMAIL:ann@example.com\r\nEMAIL:lee@example.com\r\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n"
        "BDAY:1970\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bob Ray\r\nNOTE:1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n9\\n10\r\nEND:VCARD\r\n"));
    ASSERT_EQ(source.rows.size(), 2u);
    const SourceRow& ann = source.rows[0];
    EXPECT_EQ(value(ann, F::HomePhone), "<none>");
    EXPECT_EQ(value(ann, F::BirthDate), "<none>");
    // The birthday gets the eighth line although TEL and EMAIL stand before it in the card: the
    // order of the labelled lines is not the order of the properties.
    EXPECT_EQ(value(ann, F::Memo), "1\n2\n3\n4\n5\n6\n7\nBirthday: 1970");
    EXPECT_EQ(ann.notes, (Lines{
                             "BDAY 1970 is not a date; kept in the memo",
                             "Home phone +44 20 7946 0958 does not fit the form's 12 characters; "
                             "not kept (the memo is full): Home phone: +44 20 7946 0958",
                             "not kept (the memo is full): E-mail: ann@example.com",
                             "not kept (the memo is full): E-mail: lee@example.com",
                             "PHOTO not kept (the record has no place for it)",
                         }));
    const SourceRow& bob = source.rows[1];
    // Ten lines against eight: the first eight stay, and the other two are named in one note,
    // joined by a slash.
    EXPECT_EQ(value(bob, F::Memo), "1\n2\n3\n4\n5\n6\n7\n8");
    EXPECT_EQ(bob.notes, Lines{"NOTE lines past the memo's eighth not kept: 9 / 10"});
    EXPECT_EQ(source.notes, Lines{"1 card of vCard 2.1 read as 3.0"});
}

// A meridock-io export after a spreadsheet's default CSV import and save:
// ZIPs and birth dates lost their leading zeros.
TEST(ImportSourceTest, LeadingZerosASpreadsheetDroppedComeBack) {
    std::string error;
    Read source = readAll(csvSource(sample("libreoffice-calc-roundtrip.csv"), {}, error));
    ASSERT_EQ(error, "");
    ASSERT_EQ(source.rows.size(), 7u);
    // And it read the UTF-8 text as Latin-1: "ZoÃ«" for "Zoë".
    const SourceRow& zoe = source.rows[0];
    // Mending turns the misreading round: the bytes C3 AB had become two letters, saved as C3 83
    // C2 AB, and are C3 AB again.
    EXPECT_EQ(value(zoe, F::Name), "Zo\xC3\xAB Bront\xC3\xAB-Smith");
    EXPECT_EQ(value(zoe, F::Zip), "05401");
    EXPECT_EQ(zoe.notes, (Lines{"accents of SORT-KEY, NAME, SALUTATION-NAME mended (a spreadsheet had read the "
                                "UTF-8 text as Latin-1)",
                                "ZIP 5401 read as 05401 (a spreadsheet had dropped its leading 0)"}));
    const SourceRow& jose = source.rows[2];
    EXPECT_EQ(value(jose, F::Address1), "12 Rue de l'\xC3\x89glise");
    EXPECT_EQ(value(jose, F::MemoLine3), "\xC3\x91" "and\xC3\xBA l\xC3\xADnea tres");
    EXPECT_EQ(value(jose, F::Zip), "H2X 1Y4");
    // Month, day and year in two digits each: 30758 has five digits, so the month had lost its
    // zero.
    EXPECT_EQ(value(jose, F::BirthDate), "030758");
    EXPECT_EQ(jose.notes.back(), "BIRTH-DATE 30758 read as 030758 (a spreadsheet had dropped its leading 0)");
    EXPECT_EQ(value(source.rows[6], F::Name), "\xC3\x89vergreen B\xC3\xA4" "ckerei GmbH");
    EXPECT_EQ(value(source.rows[3], F::Zip), "12545");
    EXPECT_EQ(value(source.rows[3], F::BirthDate), "022960");
}

TEST(ImportSourceTest, AccentsThatAreRightStayAsTheyAre) {
    std::string error;
    Read source = readAll(csvSource("NAME,CITY\r\nJos\xC3\xA9 M\xC3\xBCller,Montr\xC3\xA9" "al\r\nAnn Lee,\xC3\x83\r\n", {}, error));
    ASSERT_EQ(error, "");
    EXPECT_EQ(value(source.rows[0], F::Name), "Jos\xC3\xA9 M\xC3\xBCller");
    EXPECT_EQ(value(source.rows[0], F::City), "Montr\xC3\xA9" "al");
    // A cell that could pass for misread text. Turned back it would be the single byte C3, which
    // is not UTF-8, so it stays.
    EXPECT_EQ(value(source.rows[1], F::City), "\xC3\x83");
    EXPECT_TRUE(source.rows[0].notes.empty());
    EXPECT_TRUE(source.rows[1].notes.empty());
}

TEST(ImportSourceTest, CsvCellsAsTheExportGuardedThemAndPhonesTooLong) {
    std::string error;
    // In the file the ZIP cell is a quoted ="05401" with its inner quotes doubled. Each row tries
    // guarded cells beside ones that merely look guarded.
    Read source = readAll(csvSource(
        "NAME,COMMENT,ZIP,STATE,HOME-PHONE,WORK-PHONE\r\n"
        "'=cmd,'@sum,\"=\"\"05401\"\"\",VT,(845) 555-0123,+44 20 7946 0958\r\n"
        "''-x,'plain,4401,OH,,\r\n"
        "Ann Lee,'',\"=\"\"05401-1234\"\"\",ct,,\r\n",
        {}, error));
    ASSERT_EQ(error, "");
    ASSERT_EQ(source.rows.size(), 3u);
    const SourceRow& first = source.rows[0];
    EXPECT_EQ(value(first, F::Name), "=cmd");
    EXPECT_EQ(value(first, F::Comment), "@sum");
    EXPECT_EQ(value(first, F::Zip), "05401");
    // "(845) 555-0123" has 14 characters; with dashes it has 12 and fits.
    EXPECT_EQ(value(first, F::HomePhone), "845-555-0123");
    EXPECT_EQ(value(first, F::WorkPhone), "");
    EXPECT_EQ(first.notes, Lines{"WORK-PHONE +44 20 7946 0958 does not fit its 12 characters; not kept"});
    const SourceRow& second = source.rows[1];
    EXPECT_EQ(value(second, F::Name), "'-x");
    // An apostrophe before a letter is part of the text, and so are two alone in a cell; the one
    // in front of '-x was a guard.
    EXPECT_EQ(value(second, F::Comment), "'plain");
    // Ohio's codes do not begin with 0, so the missing digit is not guessed and the note says that
    // the ZIP is kept.
    EXPECT_EQ(value(second, F::Zip), "4401");
    EXPECT_EQ(second.notes, Lines{"ZIP 4401 has only 4 digits; kept as it is"});
    EXPECT_EQ(value(source.rows[2], F::Comment), "''");
    EXPECT_EQ(value(source.rows[2], F::Zip), "05401-1234");
}

}  // namespace
}  // namespace meridock
