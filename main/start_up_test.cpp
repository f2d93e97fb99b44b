/*
 * Checks letterDate on six-digit dates: with month 01 or 12 the date comes back unchanged, while
 * months 00, 13 and 99 give 920101.
 */
#include "main/start_up.h"

#include <gtest/gtest.h>

namespace meridock {
namespace {

TEST(LetterDate, ImpossibleMonthGivesTheFixedDate) {
    struct Case {
        const char* systemDate;
        const char* letterDate;
    };
    const Case cases[] = {
        {"261222", "261222"}, {"000101", "000101"}, {"991231", "991231"},
        {"260001", "920101"}, {"261301", "920101"}, {"269915", "920101"},
    };
    for (const Case& c : cases) EXPECT_EQ(letterDate(c.systemDate), c.letterDate) << c.systemDate;
}

}  // namespace
}  // namespace meridock
