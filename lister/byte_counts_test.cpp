/*
 * Pins both field formats at the counts where the unit changes, and at the largest 64-bit value.
 */
#include "lister/byte_counts.h"

#include <gtest/gtest.h>

#include <limits>

namespace meridock {
namespace {

TEST(ByteCounts, SizesKeepTheirSevenColumns) {
    struct SizeCase {
        uint64_t bytes;
        const char* shown;
    };
    // The pairs straddle a limit: 1,023,999,999 / 1024 rounds down to 999,999 and stays in K,
    // while one byte more gives 1,000,000 and is divided again, to 976M.
    constexpr SizeCase kCases[] = {
        {0, "      0"},
        {1234, "   1234"},
        {9'999'999, "9999999"},
        {10'000'000, "  9765K"},
        {12'345'678, " 12056K"},
        {1'023'999'999, "999999K"},
        {1'024'000'000, "   976M"},
        {5'000'000'000, "  4768M"},
        {std::numeric_limits<uint64_t>::max(), " 16383P"},
    };
    for (const SizeCase& c : kCases) {
        EXPECT_EQ(sizeField(c.bytes), c.shown) << c.bytes;
        // Checks the width apart from the text, so a wrongly typed expectation cannot hide a
        // shifted column.
        EXPECT_EQ(sizeField(c.bytes).size(), 7u) << c.bytes;
    }
}

TEST(ByteCounts, SummaryFiguresKeepTheirEightColumns) {
    struct AmountCase {
        uint64_t bytes;
        const char* digits;
        const char* unit;
    };
    // 500,107,862,016 is still 488,386,584 after one division, above the limit, so a second brings
    // it to 476,940 MB.
    constexpr AmountCase kCases[] = {
        {0, "       0", "bytes"},
        {99'999'999, "99999999", "bytes"},
        {100'000'000, "   97656", "KB"},
        {500'107'862'016, "  476940", "MB"},
        {std::numeric_limits<uint64_t>::max(), "16777215", "TB"},
    };
    for (const AmountCase& c : kCases) {
        SummaryAmount amount = summaryAmount(c.bytes);
        EXPECT_EQ(amount.digits, c.digits) << c.bytes;
        EXPECT_EQ(amount.unit, c.unit) << c.bytes;
    }
}

}  // namespace
}  // namespace meridock
