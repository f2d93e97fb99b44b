/*
 * Sums the lengths of a form's shown and edited entries, and maps extended key scan codes to
 * function key numbers through a table of ranges, then letter by letter.
 */
#include "services/form.h"

namespace meridock {

size_t Form::recordLength() const {
    size_t total = 0;
    for (const FormEntry& e : entries)
        if (e.kind == FormEntry::Kind::Show || e.kind == FormEntry::Kind::Edit ||
            e.kind == FormEntry::Kind::EditNumeric)
            total += static_cast<size_t>(e.length);
    return total;
}

std::optional<int> functionKeyNumber(PcKey key) {
    if (!key.extended()) return std::nullopt;
    struct Range {
        uint8_t firstScan, lastScan;
        int firstNumber;
    };
    static constexpr Range kRanges[] = {
        {key::kF1, key::kF1 + 9, 1},
        {key::kShiftF1, key::kShiftF1 + 9, 11},
        {key::kCtrlF1, key::kCtrlF1 + 9, 21},
        {key::kAltF1, key::kAltF1 + 9, 31},
        {key::kAlt1, key::kAlt1 + 11, 41},
        {key::kPgUp, key::kPgUp, keynumber::kPgUp},
        {key::kPgDn, key::kPgDn, keynumber::kPgDn},
        {key::kCtrlPgUp, key::kCtrlPgUp, keynumber::kCtrlPgUp},
        {key::kCtrlPgDn, key::kCtrlPgDn, keynumber::kCtrlPgDn},
    };
    // Both ends of a range count, and the offset into it is added to its first number: scan
    // kShiftF1 + 2 gives 11 + 2 = 13.
    for (const Range& r : kRanges)
        if (key.scan >= r.firstScan && key.scan <= r.lastScan)
            return r.firstNumber + (key.scan - r.firstScan);
    // Alt+letter scan codes follow the rows of the keyboard, not the alphabet, so no single range
    // covers them.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (key::altLetterScan(letter) == key.scan) return keynumber::altLetter(letter);
    return std::nullopt;
}

}  // namespace meridock
