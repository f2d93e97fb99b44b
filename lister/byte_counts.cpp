/*
 * Fits byte counts into fixed columns by dividing by 1024 until the number is small enough, then
 * padding on the left.
 */
#include "lister/byte_counts.h"

#include <array>
#include <cstdio>

namespace meridock {
namespace {

// Indexed by the number of divisions. Even the largest 64-bit count falls to 15 after six, so the
// index stays within the array.
constexpr std::array<char, 7> kUnitLetters = {' ', 'K', 'M', 'G', 'T', 'P', 'E'};

// The count in units of 1024^unit, the smallest unit that keeps it at or below the limit.
struct Scaled {
    uint64_t count;
    size_t unit;
};
Scaled scaleBelow(uint64_t bytes, uint64_t limit) {
    Scaled scaled{bytes, 0};
    while (scaled.count > limit) {
        scaled.count /= 1024;
        ++scaled.unit;
    }
    return scaled;
}

std::string rightAligned(uint64_t number, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%*llu", width, static_cast<unsigned long long>(number));
    return text;
}

}  // namespace

std::string sizeField(uint64_t bytes) {
    if (bytes <= 9'999'999) return rightAligned(bytes, 7);
    // The limit is six digits, as the letter takes the seventh column: 10,000,000 becomes "
    // 9765K". At least one division happens here, so the blank letter is not used.
    Scaled scaled = scaleBelow(bytes, 999'999);
    return rightAligned(scaled.count, 6) + kUnitLetters[scaled.unit];
}

SummaryAmount summaryAmount(uint64_t bytes) {
    Scaled scaled = scaleBelow(bytes, 99'999'999);
    std::string unit = scaled.unit == 0 ? "bytes" : std::string{kUnitLetters[scaled.unit], 'B'};
    return {rightAligned(scaled.count, 8), unit};
}

}  // namespace meridock
