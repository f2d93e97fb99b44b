#include "services/screen/form.h"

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
        {key::kF1, key::kF1 + 9, keynumber::function(1)},
        {key::kShiftF1, key::kShiftF1 + 9, keynumber::shiftFunction(1)},
        {key::kCtrlF1, key::kCtrlF1 + 9, keynumber::ctrlFunction(1)},
        {key::kAltF1, key::kAltF1 + 9, keynumber::altFunction(1)},
        {key::kAlt1, key::kAlt1 + 11, 41},
        {key::kPgUp, key::kPgUp, keynumber::kPgUp},
        {key::kPgDn, key::kPgDn, keynumber::kPgDn},
        {key::kCtrlPgUp, key::kCtrlPgUp, keynumber::kCtrlPgUp},
        {key::kCtrlPgDn, key::kCtrlPgDn, keynumber::kCtrlPgDn},
    };
    for (const Range& r : kRanges)
        if (key.scan >= r.firstScan && key.scan <= r.lastScan)
            return r.firstNumber + (key.scan - r.firstScan);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (key::altLetterScan(letter) == key.scan) return keynumber::altLetter(letter);
    return std::nullopt;
}

}  // namespace meridock
