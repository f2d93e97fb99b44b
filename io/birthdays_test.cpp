/*
 * Checks the choice of birthdays and the printed report together, mostly by comparing the whole
 * text. The dates of today are fixed in each test, so the results do not depend on the day the
 * tests run. office() supplies the shared clients; the last test brings its own for the different
 * ways a birth year is held.
 */
#include "io/birthdays.h"

#include <gtest/gtest.h>

#include "io/io_fixture.h"

namespace meridock {
namespace {

using namespace std::chrono;
using testing::company;
using testing::individual;

// Clients on both sides of the rules, listed out of date order: Ann Lee and Al Lee share 01/02,
// Dee Dee has 29 February, Cy Young has no date, and the company's contact begins with digits that
// equal the first day of the December window.
std::vector<ClientEntry> office() {
    return {
        individual({{client::kName, "Ann Lee"}, {client::kBirthDate, "010261"}, {client::kHomePhone, "555-0101"}}),
        individual({{client::kName, "Bob Ray"}, {client::kBirthDate, "122870"}, {client::kWorkPhone, "555-0102"}}),
        individual({{client::kName, "Cy Young"}, {client::kBirthDate, "000000"}}),
        individual({{client::kName, "Dee Dee"}, {client::kBirthDate, "022964"}}),
        individual({{client::kName, "Ed Ford"}, {client::kBirthDate, "122070"}}),  // the day before the window
        individual({{client::kName, "Flo Gray"}, {client::kBirthDate, "133170"}}),  // no such date
        individual({{client::kName, "Al Lee"}, {client::kBirthDate, "010285"}}),
        company({{client::kName, "Acme"}, {client::kContact, "1221 Jane Roe"}}),
        individual({{client::kName, "Gus Hall"}, {client::kBirthDate, "122155"}}),
    };
}

TEST(BirthdaysTest, TheNextDaysAcrossTheNewYearSortedByDate) {
    year_month_day today{year{2026}, December, day{21}};
    // Fourteen days run from 12/21 to 01/03, so the January birthdays must move to 2027 and sort
    // after the December ones. Al Lee comes before Ann Lee on the shared day although he is
    // entered later.
    auto found = upcomingBirthdays(office(), today, 14);
    EXPECT_EQ(birthdayReport(found, today, 14),
              "Birthdays from 12/21/2026 to 01/03/2027:\n"
              "Mon 12/21  Gus Hall                        born 12/21/55\n"
              "Mon 12/28  Bob Ray                         born 12/28/70  W: 555-0102\n"
              "Sat 01/02  Al Lee                          born 01/02/85\n"
              "Sat 01/02  Ann Lee                         born 01/02/61  H: 555-0101\n");
}

TEST(BirthdaysTest, TheTwentyNinthOfFebruary) {
    // 2027 has no 29 February and 2028 has one. The window of 30 days from 20 February reaches
    // well into March in both, so the day chosen decides nothing but the date.
    year_month_day plain{year{2027}, February, day{20}}, leap{year{2028}, February, day{20}};
    auto inPlain = upcomingBirthdays(office(), plain, 30);
    ASSERT_EQ(inPlain.size(), 1u);
    EXPECT_EQ(inPlain[0].date, (year_month_day{year{2027}, February, day{28}}));
    auto inLeap = upcomingBirthdays(office(), leap, 30);
    ASSERT_EQ(inLeap.size(), 1u);
    EXPECT_EQ(inLeap[0].date, (year_month_day{year{2028}, February, day{29}}));
}

TEST(BirthdaysTest, OneDayIsToday) {
    // A window of one day holds just the distance 0, and the heading shows the same date twice.
    year_month_day today{year{2026}, December, day{28}};
    EXPECT_EQ(birthdayReport(upcomingBirthdays(office(), today, 1), today, 1),
              "Birthdays from 12/28/2026 to 12/28/2026:\n"
              "Mon 12/28  Bob Ray                         born 12/28/70  W: 555-0102\n");
    // The window ends on 07/30, as 07/01 is itself the first of the 30 days. An empty list still
    // gets its heading.
    year_month_day quiet{year{2026}, July, day{1}};
    EXPECT_EQ(birthdayReport(upcomingBirthdays(office(), quiet, 30), quiet, 30),
              "Birthdays from 07/01/2026 to 07/30/2026:\nNo birthdays.\n");
}

TEST(BirthdaysTest, TheYearInFullAndABirthdayWithoutAYear) {
    // The first client has a full year, the second has dashes in its place for no year, and the
    // third has no such field and falls back to two digits. The third name also holds an escape
    // byte.
    std::vector<ClientEntry> entries = {
        individual({{client::kName, "Old Timer"}, {client::kBirthDate, "111125"}, {client::kBirthYearInFull, "1925"}}),
        individual({{client::kName, "Ana Uri"}, {client::kBirthDate, "111200"}, {client::kBirthYearInFull, "----"}}),
        individual({{client::kName, "Red \x1B[31mAnn"}, {client::kBirthDate, "111370"}}),
    };
    year_month_day today{year{2026}, November, day{10}};
    // The escape byte comes out as a visible arrow, three bytes in UTF-8 but one character, so the
    // "born" column still lines up and a terminal sees no control sequence.
    EXPECT_EQ(birthdayReport(upcomingBirthdays(entries, today, 7), today, 7),
              "Birthdays from 11/10/2026 to 11/16/2026:\n"
              "Wed 11/11  Old Timer                       born 11/11/1925\n"
              "Thu 11/12  Ana Uri                         born 11/12\n"
              "Fri 11/13  Red \xE2\x86\x90[31mAnn                    born 11/13/70\n");
}

}  // namespace
}  // namespace meridock
