#include "io/export.h"

#include <gtest/gtest.h>

#include "io/import.h"
#include "io/io_fixture.h"
#include "io/office_files.h"
#include "services/testing.h"

namespace meridock {
namespace {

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
    OfficeFiles files;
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
              "FN:John Q. Public\r\n"
              "N:Public;John Q.;;Mr.;Jr.\r\n"
              "ADR;TYPE=home:;c/o Lee\\; rear door;12 Elm St\\, Apt \"B\";Lakeview;OH;44001-12\r\n"
              " 34;\r\n"
              "TEL;TYPE=home:555-0101\r\n"
              "TEL;TYPE=work:555-0102\r\n"
              "BDAY:19610507\r\n"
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

// Export, then import into an empty folder: the same records, byte for byte.
TEST(ExportTest, RoundTripsGiveTheSameRecordsByteForByte) {
    for (ExchangeFormat format : {ExchangeFormat::Csv, ExchangeFormat::Vcard}) {
        SCOPED_TRACE(format == ExchangeFormat::Csv ? "CSV" : "vCard");
        std::string exported;
        std::vector<std::string> clients, memos;
        {
            testing::OfficeFolder office;
            testing::storeEntries(officeClients());
            clients = testing::clientRecords();
            memos = testing::memoRecords();
            ASSERT_EQ(clients.size(), 4u);
            ASSERT_EQ(memos.size(), 2u);
            std::vector<ClientEntry> entries = readFolder();
            exported = format == ExchangeFormat::Csv ? exportCsv(entries) : exportVcards(entries, 2026);
        }
        testing::OfficeFolder empty;
        ImportOptions options;
        options.format = format;
        std::ostringstream out, err;
        ASSERT_EQ(runImport(exported, options, out, err), kDone) << out.str() << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(testing::clientRecords(), clients);
        EXPECT_EQ(testing::memoRecords(), memos);
    }
}

}  // namespace
}  // namespace meridock
