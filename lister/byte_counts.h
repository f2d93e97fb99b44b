#pragma once
#include <cstdint>
#include <string>

namespace meridock {

// Byte counts in the fixed fields of the listing. A count too wide for its
// field is shown in the smallest binary unit (1 K = 1024) in which it fits,
// rounded down, so that nothing is cut and nothing beside it moves.

// A file size in 7 columns: "%7lu" up to 9,999,999, else up to six digits and
// the unit letter K, M, G, T, P or E (" 12056K").
std::string sizeField(uint64_t bytes);

// A summary figure in 8 columns and the unit word that follows it: "bytes" up
// to 99,999,999, else KB, MB, GB, TB, PB or EB.
struct SummaryAmount {
    std::string digits;  // 8 columns, right-aligned
    std::string unit;
};
SummaryAmount summaryAmount(uint64_t bytes);

}  // namespace meridock
