#include "io/export.h"

#include <gtest/gtest.h>

#include "io/import.h"
#include "io/io_fixture.h"
#include "io/office_files.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::company;
using testing::individual;

// Clients with everything a record can hold: title and suffix, both address
// lines, code page 437 letters, a comma and quotes, leading spaces, a birth
// date, a company with and without CONTACT, memos with empty lines between.
std::vector<ClientEntry> officeClients() {
    return {
        individual({{client::kTitle, "Mr."}, {client::kName, "John Q. Public"}, {client::kSuffix, "Jr."},
                    {client::kSalutationName, "Johnny"}, {client::kAddress1, "12 Elm St, Apt \"B\""},
                    {client::kAddress2, "c/o Lee; rear door"}, {client::kCity, "Lakeview"},
                    {client::kState, "OH"}, {client::kZip, "44001-1234"}, {client::kHomePhone, "555-0101"},
                    {client::kWorkPhone, "555-0102"}, {client::kComment, "Prefers mornings"},
                    {client::kBirthDate, "050761"}},
                   {"Called 3/2 about the renewal.", "", "  Wants a quote\\estimate"}),
        individual({{client::kName, "Ren\x82" "e  Mu\xA4oz"}, {client::kAddress1, "  4 Calle Mayor"},
                    {client::kCity, "Montr\x82" "al"}, {client::kBirthDate, "122999"}}),
        company({{client::kName, "The Acme Supply Company"}, {client::kAddress1, "1 Factory Rd"},
                 {client::kCity, "Lakeview"}, {client::kState, "OH"}, {client::kZip, "44001"},
                 {client::kContact, "Jane Roe"}, {client::kSalutationName, "Ms. Roe"},
                 {client::kWorkPhone, "555-0199"}, {client::kComment, "Fleet policy"}},
                {"", "Fleet of 12 vans"}),
        company({{client::kName, "Globe"}, {client::kAddress1, "PO Box 7"}}),
    };
}

std::vector<ClientEntry> readFolder() {
    OfficeFiles files(kDefaults);
    EXPECT_EQ(files.open(OfficeFiles::Missing::Refuse), std::nullopt);
    return files.readAll();
}

TEST(ExportTest, CsvHasTheFieldNamesThenOneRowAClient) {
    testing::OfficeFolder folder;
    testing::storeEntries({officeClients()[0], officeClients()[3]});
    std::string csv = exportCsv(readFolder());
    EXPECT_EQ(csv,
              "SORT-KEY,TITLE,NAME,SUFFIX,SALUTATION-NAME,ADDRESS-1,ADDRESS-2,CITY,STATE,ZIP,HOME-PHONE,"
              "WORK-PHONE,COMMENT,BIRTH-DATE,CONTACT,RECORD-TYPE,MEMO-LINE-1,MEMO-LINE-2,MEMO-LINE-3,"
              "MEMO-LINE-4,MEMO-LINE-5,MEMO-LINE-6,MEMO-LINE-7,MEMO-LINE-8\r\n"
              "GLOBE,,Globe,,,PO Box 7,,,,,,,,,,CO,,,,,,,,\r\n"
              "PUBLIC JOHN Q.,Mr.,John Q. Public,Jr.,Johnny,\"12 Elm St, Apt \"\"B\"\"\",c/o Lee; rear door,"
              "Lakeview,OH,44001-1234,555-0101,555-0102,Prefers mornings,050761,,,"
              "Called 3/2 about the renewal.,,\"  Wants a quote\\estimate\",,,,,\r\n");
}

TEST(ExportTest, VcardOfAnIndividualAndACompany) {
    testing::OfficeFolder folder;
    testing::storeEntries({officeClients()[0], officeClients()[2]});
    std::string cards = exportVcards(readFolder(), 2026);
    EXPECT_EQ(cards,
              "BEGIN:VCARD\r\n"
              "VERSION:4.0\r\n"
              "PRODID:-//Meridock//meridock-io//EN\r\n"
              "UID:urn:uuid:87a83a24-5cd6-5ac2-b03e-0031b8e0407b\r\n"
              "KIND:org\r\n"
              "FN:The Acme Supply Company\r\n"
              "N:;;;;\r\n"
              "ORG:The Acme Supply Company\r\n"
              "RELATED;TYPE=contact;VALUE=text:Jane Roe\r\n"
              "ADR;TYPE=work:;;1 Factory Rd;Lakeview;OH;44001;\r\n"
              "TEL;TYPE=work:555-0199\r\n"
              "NOTE:\\nFleet of 12 vans\r\n"
              "X-MERIDOCK-SALUTATION:Ms. Roe\r\n"
              "X-MERIDOCK-COMMENT:Fleet policy\r\n"
              "END:VCARD\r\n"
              "BEGIN:VCARD\r\n"
              "VERSION:4.0\r\n"
              "PRODID:-//Meridock//meridock-io//EN\r\n"
              "UID:urn:uuid:39348d9f-69ac-5b35-899c-5cd9166302eb\r\n"
              "FN:John Q. Public\r\n"
              "N:Public;John Q.;;Mr.;Jr.\r\n"
              "ADR;TYPE=home:;c/o Lee\\; rear door;12 Elm St\\, Apt \"B\";Lakeview;OH;44001-12\r\n"
              " 34;\r\n"
              "TEL;TYPE=home:555-0101\r\n"
              "TEL;TYPE=work:555-0102\r\n"
              "BDAY;X-MERIDOCK-CENTURY=guessed:19610507\r\n"
              "NOTE:Called 3/2 about the renewal.\\n\\n  Wants a quote\\\\estimate\r\n"
              "X-MERIDOCK-SALUTATION:Johnny\r\n"
              "X-MERIDOCK-COMMENT:Prefers mornings\r\n"
              "END:VCARD\r\n");
}

TEST(ExportTest, SelectionOfIndividualsOrCompanies) {
    std::vector<ClientEntry> all = officeClients();
    auto names = [](const std::vector<ClientEntry>& entries) {
        std::vector<std::string> out;
        for (const ClientEntry& e : entries) out.emplace_back(trimRight(e.client.get(client::kName)));
        return out;
    };
    EXPECT_EQ(names(selectEntries(all, ExportSelection::All)).size(), 4u);
    EXPECT_EQ(names(selectEntries(all, ExportSelection::Individuals)),
              (std::vector<std::string>{"John Q. Public", "Ren\x82" "e  Mu\xA4oz"}));
    EXPECT_EQ(names(selectEntries(all, ExportSelection::Companies)),
              (std::vector<std::string>{"The Acme Supply Company", "Globe"}));
}

// Values a spreadsheet would run as formulas.
std::vector<ClientEntry> hostileClients() {
    return {
        individual({{client::kName, "=cmd|' /C calc'!A0"}, {client::kComment, "=HYPERLINK(\"http://x\")"}},
                   {"+1 call back", "-not a sum", "@SUM(A1)", "'=quoted already", "'plain apostrophe"}),
    };
}

TEST(ExportTest, CellsASpreadsheetWouldRunAreGuardedUnlessRawIsAsked) {
    std::vector<ClientEntry> entries = hostileClients();
    // Control characters cannot be typed on the form, but a crafted file may hold them.
    entries.push_back(individual({{client::kName, "\t=tabbed"}, {client::kAddress1, "\r=cr"}}));
    std::string guarded = exportCsv(entries);
    EXPECT_NE(guarded.find(",,'=cmd|' /C calc'!A0,"), std::string::npos) << guarded;
    EXPECT_NE(guarded.find(",\"'=HYPERLINK(\"\"http://x\"\")\","), std::string::npos) << guarded;
    EXPECT_NE(guarded.find(",'+1 call back,'-not a sum,'@SUM(A1),''=quoted already,'plain apostrophe,"),
              std::string::npos)
        << guarded;
    EXPECT_NE(guarded.find(",'\t=tabbed,"), std::string::npos) << guarded;
    EXPECT_NE(guarded.find(",\"'\r=cr\","), std::string::npos) << guarded;

    ExportOptions raw;
    raw.rawCells = true;
    std::string asStored = exportCsv(entries, raw);
    EXPECT_NE(asStored.find(",=cmd|' /C calc'!A0,"), std::string::npos) << asStored;
    EXPECT_NE(asStored.find(",+1 call back,-not a sum,@SUM(A1),'=quoted already,'plain apostrophe,"),
              std::string::npos)
        << asStored;
}

TEST(ExportTest, ForASpreadsheetAByteOrderMarkAndZipAndBirthDateAsText) {
    std::vector<ClientEntry> entries = officeClients();
    entries[1].client.set(client::kZip, "05401");
    ExportOptions spreadsheet;
    spreadsheet.forSpreadsheet = true;
    std::string csv = exportCsv(entries, spreadsheet);
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF" "SORT-KEY,TITLE,")) << csv;
    EXPECT_NE(csv.find(",OH,\"=\"\"44001-1234\"\"\",555-0101,555-0102,Prefers mornings,\"=\"\"050761\"\"\",,,"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",\"=\"\"05401\"\"\",,,,\"=\"\"122999\"\"\","), std::string::npos) << csv;
    // A company has no birth date: an empty cell, not a text cell.
    EXPECT_NE(csv.find(",Fleet policy,,Jane Roe,CO,"), std::string::npos) << csv;
    EXPECT_EQ(exportCsv(entries).find("\xEF\xBB\xBF"), std::string::npos);
}

TEST(ExportTest, AnIndividualWithoutABirthDateHasAnEmptyCell) {
    std::string csv = exportCsv({individual({{client::kName, "Ann Lee"}})});
    EXPECT_TRUE(csv.ends_with("\r\nLEE ANN,,Ann Lee,,,,,,,,,,,,,,,,,,,,,\r\n")) << csv;
    EXPECT_EQ(csv.find("000000"), std::string::npos);
}

// Birth years: known in full, a birthday without a year, a century not known.
std::vector<ClientEntry> birthdayClients() {
    std::vector<ClientEntry> entries = {
        individual({{client::kName, "Old Timer"}, {client::kBirthDate, "111125"}, {client::kBirthYearInFull, "1925"}}),
        individual({{client::kName, "Kid Young"}, {client::kBirthDate, "111125"}, {client::kBirthYearInFull, "2025"}}),
        individual({{client::kName, "Ana Uri"}, {client::kBirthDate, "041500"}, {client::kBirthYearInFull, "----"}}),
        individual({{client::kName, "Bob Ray"}, {client::kBirthDate, "022960"}}),
    };
    return entries;
}

TEST(ExportTest, BirthYearsAndBirthdaysWithoutAYearAreExported) {
    std::string csv = exportCsv(birthdayClients());
    EXPECT_NE(csv.find(",Old Timer,,,,,,,,,,,1925-11-11,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",Kid Young,,,,,,,,,,,2025-11-11,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",Ana Uri,,,,,,,,,,,'--0415,"), std::string::npos) << csv;  // guarded: it begins with "-"
    EXPECT_NE(csv.find(",Bob Ray,,,,,,,,,,,022960,"), std::string::npos) << csv;
    std::string cards = exportVcards(birthdayClients(), 2026);
    for (const char* line : {"\r\nBDAY:19251111\r\n", "\r\nBDAY:20251111\r\n", "\r\nBDAY:--0415\r\n",
                             "\r\nBDAY;X-MERIDOCK-CENTURY=guessed:19600229\r\n"})
        EXPECT_NE(cards.find(line), std::string::npos) << line << cards;
}

TEST(ExportTest, ForATerminalControlCharactersAreShownNotSent) {
    std::vector<ClientEntry> entries = {
        individual({{client::kName, "Red \x1B[31mAnn"}, {client::kComment, "bell\x07"}}, {"clear \x1B[2J"})};
    ExportOptions terminal;
    terminal.controlsVisible = true;
    for (ExchangeFormat format : {ExchangeFormat::Csv, ExchangeFormat::Vcard}) {
        SCOPED_TRACE(format == ExchangeFormat::Csv ? "CSV" : "vCard");
        auto exported = [&](const ExportOptions& options) {
            return format == ExchangeFormat::Csv ? exportCsv(entries, options) : exportVcards(entries, 2026, options);
        };
        std::string shown = exported(terminal);
        EXPECT_EQ(shown.find('\x1B'), std::string::npos);
        EXPECT_EQ(shown.find('\x07'), std::string::npos);
        EXPECT_NE(shown.find("Red \xE2\x86\x90[31mAnn"), std::string::npos) << shown;  // the PC's arrow glyph
        EXPECT_NE(shown.find("bell\xE2\x80\xA2"), std::string::npos) << shown;
        EXPECT_NE(shown.find("clear \xE2\x86\x90[2J"), std::string::npos) << shown;
        // A file or a pipe gets the bytes as stored.
        std::string exact = exported({});
        EXPECT_NE(exact.find("Red \x1B[31mAnn"), std::string::npos);
        EXPECT_NE(exact.find("clear \x1B[2J"), std::string::npos);
    }
}

// Export, then import into an empty folder: the same records, byte for byte:
// every kind of value, cells guarded against spreadsheets, birth years and
// birthdays without a year, in both formats and as exported for a spreadsheet.
TEST(ExportTest, RoundTripsGiveTheSameRecordsByteForByte) {
    struct Case {
        const char* what;
        ExchangeFormat format;
        bool forSpreadsheet;
    };
    const Case cases[] = {
        {"CSV", ExchangeFormat::Csv, false},
        {"CSV for a spreadsheet", ExchangeFormat::Csv, true},
        {"vCard", ExchangeFormat::Vcard, false},
    };
    std::vector<ClientEntry> stored = officeClients();
    for (const ClientEntry& e : hostileClients()) stored.push_back(e);
    for (const ClientEntry& e : birthdayClients()) stored.push_back(e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string exported;
        std::vector<std::string> clients, memos;
        {
            testing::OfficeFolder office;
            testing::storeEntries(stored);
            clients = testing::clientRecords();
            memos = testing::memoRecords();
            ASSERT_EQ(clients.size(), 9u);
            ASSERT_EQ(memos.size(), 3u);
            std::vector<ClientEntry> entries = readFolder();
            ExportOptions options;
            options.forSpreadsheet = c.forSpreadsheet;
            exported = c.format == ExchangeFormat::Csv ? exportCsv(entries, options)
                                                       : exportVcards(entries, 2026, options);
        }
        testing::OfficeFolder empty;
        ImportOptions options;
        options.format = c.format;
        std::ostringstream out, err;
        ImportText text(exported);
        ASSERT_EQ(runImport(text, options, kDefaults, out, err), kDone) << out.str() << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(testing::clientRecords(), clients);
        EXPECT_EQ(testing::memoRecords(), memos);
    }
}

}  // namespace
}  // namespace meridock
