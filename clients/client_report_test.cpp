#include "clients/client_report.h"

#include <gtest/gtest.h>

#include "clients/print_testing.h"

namespace meridock {
namespace {

using testing::fixture;
using testing::PrintOffice;

struct Details {
    std::string_view title, salutationName, address1, address2, city, state, zip, homePhone,
        workPhone, comment, birthDate;
};

ClientRecord individual(std::string_view name, const Details& d) {
    ClientRecord r = person(name);
    r.set(client::kTitle, d.title);
    r.set(client::kSalutationName, d.salutationName);
    r.set(client::kAddress1, d.address1);
    r.set(client::kAddress2, d.address2);
    r.set(client::kCity, d.city);
    r.set(client::kState, d.state);
    r.set(client::kZip, d.zip);
    r.set(client::kHomePhone, d.homePhone);
    r.set(client::kWorkPhone, d.workPhone);
    r.set(client::kComment, d.comment);
    r.set(client::kBirthDate, d.birthDate);
    return r;
}

// Five clients, in key order Able, Baker, Cole Agency, Dunn, Enns.
std::vector<ClientRecord> fiveClients() {
    ClientRecord cole = company("Cole Agency", "Cy Cole", "555-0303");
    cole.set(client::kSalutationName, "Cy");
    cole.set(client::kAddress1, "3 Pine Road");
    cole.set(client::kCity, "Abcdefghijklmnopqrst");
    cole.set(client::kState, "NY");
    cole.set(client::kZip, "12345-6789");
    cole.set(client::kComment, "Renewal in May");
    return {
        individual("Ann Able", {"Mrs.", "Ann", "1 Elm Street", "", "Lakeview", "OH", "44001",
                                "555-0101", "555-0202", "Prefers mornings", "050761"}),
        individual("Bob Baker", {"", "Bob", "22 Oak Avenue", "Apartment 4", "Springfield", "IL",
                                 "62701", "555-0404", "", "Two children", "121560"}),
        cole,
        individual("Dee Dunn", {"Dr.", "", "9 Lake Drive", "", "Abcdefghijklmnopqrst", "NY",
                                "12345-6789", "", "555-0505", "", "000161"}),
        individual("Eve Enns", {"", "Eve", "", "", "Toledo", "OH", "43604", "", "", "", "000000"}),
    };
}

struct ReportRun : PrintOffice {
    explicit ReportRun(std::string_view keys = "<Enter>") : PrintOffice(keys) {}
    // True when the run was still waiting for a key.
    bool run(const std::vector<ClientRecord>& clients, RunFor who = RunFor::Everyone) {
        return runOn(printClientReport, clients, who);
    }
};

TEST(ClientReport, Blocks) {
    ReportRun run;
    run.addMemo(fiveClients()[1].sortKey(), {"Called about the", "", "new policy"});
    run.addMemo(fiveClients()[4].sortKey(), {});  // a memo of blank lines prints none
    EXPECT_FALSE(run.run(fiveClients()));
    EXPECT_EQ(run.readableJobText(), fixture("report_blocks.txt"));
}

// Blocks of 12 and 13 lines: the fifth no longer fits under line 54 and
// starts a new page; the first page starts without a page advance.
TEST(ClientReport, BlockMovedToANewPage) {
    ReportRun run;
    std::vector<ClientRecord> clients = fiveClients();
    std::vector<std::string_view> eight = {"memo 1", "memo 2", "memo 3", "memo 4",
                                           "memo 5", "memo 6", "memo 7", "memo 8"};
    for (const ClientRecord& r : clients) run.addMemo(r.sortKey(), eight);
    EXPECT_FALSE(run.run(clients));
    EXPECT_EQ(run.readableJobText(), fixture("report_new_page.txt"));
}

TEST(ClientReport, BirthDates) {
    struct Case {
        std::string_view digits, printed;
    };
    const Case cases[] = {
        {"050761", " 5/07/61"}, {"121560", "12/15/60"}, {"000161", "    1/61"},
        {"100101", "10/01/01"}, {"000001", "       1"}, {"010100", " 1/01/00"},
    };
    for (const Case& c : cases) EXPECT_EQ(printedBirthDate(c.digits), c.printed) << c.digits;
}

TEST(ClientReport, EscAtThePrinterQuestionPrintsNothing) {
    ReportRun run("<Esc>");
    EXPECT_FALSE(run.run(fiveClients()));
    EXPECT_EQ(run.at(6, 13, 56), "Hit ENTER when printer is ready. ESC to quit processing.");
    EXPECT_FALSE(run.hasJob());
}

// The report never looks at the keyboard: keys typed meanwhile stay.
TEST(ClientReport, NoHaltKey) {
    ReportRun run("<Enter>x");
    run.s.backend.looksWithoutKey = 0;
    EXPECT_FALSE(run.run(fiveClients()));
    EXPECT_EQ(run.s.backend.keysLeft(), 1u);
    EXPECT_EQ(run.readableJobText(), fixture("report_blocks_without_memos.txt"));
}

}  // namespace
}  // namespace meridock
