/*
 * Checks buildSortKey against a table of names and keys, for persons and for companies, and once
 * more for a surname that fills the key to its last place but one. Names go in padded to 30
 * characters and keys are compared at their full 20, so trailing blanks count too.
 */
#include "clients/sort_key.h"

#include <gtest/gtest.h>

#include "services/base/fixed_text.h"

namespace meridock {
namespace {

struct KeyCase {
    bool company;
    std::string_view name;
    std::string_view key;  // without the filling spaces
};

TEST(SortKey, BuildsTheKeyFromTheName) {
    // In "  Ann Lee" the last word starts at offset 6 and the six characters before it follow
    // whole, so LEE, one space and "  ANN " make "LEE   ANN". The literals with \xa1 are split
    // because the hex escape would otherwise take the "a" after it as another digit.
    const KeyCase cases[] = {
        {false, "John Q. Public", "PUBLIC JOHN Q."},
        {false, "Cher", "CHER"},
        {false, "mary ann smith", "SMITH MARY ANN "},
        {false, "John Smith", "SMITH JOHN"},
        {false, "JOHN SMITH", "SMITH JOHN"},
        {false, "John  Smith", "SMITH JOHN  "},
        {false, "  Ann Lee", "LEE   ANN"},
        {false, "Jo Mc Donald", "DONALD JO MC"},
        {false, "Ann Wolfeschlegelsteinhausen", "WOLFESCHLEGELSTEINHA"},
        {false, "Bob Abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOPQRST"},  // exactly 20
        {false, "Bob Abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRST"},
        {false, "Alexander Graham Bellingham", "BELLINGHAM ALEXANDER"},
        {false,
         "jos\x82 garc\xa1"
         "a",
         "GARC\xa1"
         "A JOS\x82"},  // only a-z change
        {true, "The Acme Supply Company", "ACME SUPPLY COMPANY"},
        {true, "the acme co", "THE ACME CO"},
        {true, "THE GLOBE", "GLOBE"},
        {true, "The Globe", "GLOBE"},
        {true, "Globe", "GLOBE"},
        {true, "Theater Guild", "THEATER GUILD"},
        {true, "tHE Globe", "THE GLOBE"},
        {true, "The Very Long Company Name Inc", "VERY LONG COMPANY NA"},
        {true, "Smith & Sons Insurance Brokers", "SMITH & SONS INSURAN"},
        {true, "The", "THE"},  // never a blank key for a named company
        {true, "THE", "THE"},
        {false, "", ""},
        {true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(buildSortKey(padRight(c.name, 30), c.company), padRight(c.key, 20));
    }
}

// After 19 letters k is 19, the skipped space makes it 20, and the loop for the first names does
// not start.
TEST(SortKey, SurnameOfNineteenLeavesNoRoomForFirstNames) {
    // 19 letters, the skipped space at position 20, nothing of the first name.
    EXPECT_EQ(buildSortKey(padRight("Al Abcdefghijklmnopqrs", 30), false), "ABCDEFGHIJKLMNOPQRS ");
}

}  // namespace
}  // namespace meridock
