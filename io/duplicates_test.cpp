/*
 * Runs findDuplicates and duplicateReport together on small offices built with the fixture's
 * individual and company helpers, and compares the whole report as text. That pins the grouping
 * rules, the order of groups and members, and the column layout at once, so a change to any of
 * them shows up here.
 */
#include "io/duplicates.h"

#include <gtest/gtest.h>

#include "io/io_fixture.h"

namespace meridock {
namespace {

using testing::company;
using testing::individual;

TEST(DuplicatesTest, ReportOfASmallOffice) {
    // Ann Smith shares only the surname, and The Globe Co. has the Smiths' zip but is a company,
    // so neither joins the first group. The 12-34 that GLOBE CO and Cy Young share has only four
    // digits and is not compared.
    std::vector<ClientEntry> office = {
        individual({{client::kName, "John Smith"}, {client::kZip, "44001"}, {client::kHomePhone, "555-0101"}}),
        individual({{client::kName, "Mary Smith"}, {client::kZip, "44001-2345"}}),
        individual({{client::kName, "Ann Smith"}, {client::kZip, "90210"}}),
        individual({{client::kName, "John Q. Public"}, {client::kWorkPhone, "(216)5550199"}}),
        individual({{client::kName, "John Q Public"}, {client::kHomePhone, "216-555-0199"}}),
        individual({{client::kName, "Pat  Mc Donald"}, {client::kWorkPhone, "555-0101"}}),
        individual({{client::kName, "Pat McDonald"}}),
        company({{client::kName, "The Globe Co."}, {client::kZip, "44001"}}),
        company({{client::kName, "GLOBE CO"}, {client::kWorkPhone, "12-34"}}),
        individual({{client::kName, "Cy Young"}, {client::kHomePhone, "12-34"}}),
    };
    // findDuplicates does not sort, so the entries are put in record order first; the members of
    // each group below appear in that order.
    std::sort(office.begin(), office.end(),
              [](const ClientEntry& a, const ClientEntry& b) { return a.client.bytes < b.client.bytes; });
    // Telephone groups are ordered as text, so 2165550199 comes before the shorter 5550101. Pat
    // Mc Donald and Pat McDonald have different surnames in their keys but meet under PATMCDONALD
    // once the spaces are dropped. The same pair can appear under two reasons, as the two Publics
    // do.
    EXPECT_EQ(duplicateReport(findDuplicates(office)),
              "Same surname and zip: SMITH 44001\n"
              "  SMITH JOHN            John Smith                      44001       H: 555-0101\n"
              "  SMITH MARY            Mary Smith                      44001-2345\n"
              "Same telephone: 2165550199\n"
              "  PUBLIC JOHN Q         John Q Public                               H: 216-555-0199\n"
              "  PUBLIC JOHN Q.        John Q. Public                              W: (216)5550199\n"
              "Same telephone: 5550101\n"
              "  DONALD PAT  MC        Pat  Mc Donald                              W: 555-0101\n"
              "  SMITH JOHN            John Smith                      44001       H: 555-0101\n"
              "Same name but for case, spacing or punctuation: GLOBECO\n"
              "  GLOBE CO              GLOBE CO                                    W: 12-34\n"
              "  GLOBE CO.             The Globe Co.                   44001\n"
              "Same name but for case, spacing or punctuation: JOHNQPUBLIC\n"
              "  PUBLIC JOHN Q         John Q Public                               H: 216-555-0199\n"
              "  PUBLIC JOHN Q.        John Q. Public                              W: (216)5550199\n"
              "Same name but for case, spacing or punctuation: PATMCDONALD\n"
              "  DONALD PAT  MC        Pat  Mc Donald                              W: 555-0101\n"
              "  MCDONALD PAT          Pat McDonald\n"
              "6 groups of probable duplicates.\n");
}

TEST(DuplicatesTest, NoGroupsWhenNothingIsShared) {
    std::vector<ClientEntry> office = {
        individual({{client::kName, "John Smith"}, {client::kZip, "44001"}}),
        individual({{client::kName, "Mary Smith"}, {client::kZip, "44002"}}),
        // A client's own home and work numbers are not two clients.
        individual({{client::kName, "Cy Young"}, {client::kHomePhone, "555-0101"}, {client::kWorkPhone, "555 0101"}}),
    };
    // The Smiths' zips differ in the last digit, and both of Cy Young's numbers reduce to 5550101,
    // which is filed once, so no key reaches two clients.
    EXPECT_EQ(duplicateReport(findDuplicates(office)), "No probable duplicates.\n");
}

}  // namespace
}  // namespace meridock
