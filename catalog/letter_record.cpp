/*
 * Lays out a letter's lines as one fixed-width record and turns such a record back into the lines
 * of a letter file. Paragraph marks go into the record as given; only letterFileLines expands them
 * into empty lines.
 */
#include "catalog/letter_record.h"

#include <cstdio>

#include "services/base/fixed_text.h"

namespace meridock {

std::string_view letterTextLine(std::string_view record, int k) {
    return record.substr(kLetterTextOffset + (k - 1) * kLetterLineWidth, kLetterLineWidth);
}

std::vector<std::string> letterFileLines(std::string_view record) {
    int last = kLetterTextLines;
    while (last > 1 && isBlank(letterTextLine(record, last))) --last;
    std::vector<std::string> lines;
    for (int k = 1; k <= last; ++k) {
        std::string_view line = letterTextLine(record, k);
        if (startsParagraph(line)) {
            lines.emplace_back();
            line.remove_prefix(1);
        }
        lines.emplace_back(line);
    }
    return lines;
}

std::string makeLetterRecord(int letterNumber, const std::vector<std::string>& textLines) {
    char number[8];
    // The remainder keeps the number to three digits, so that the text starts at offset 3: 7 gives
    // "007", 1000 gives "000".
    std::snprintf(number, sizeof number, "%03d", letterNumber % 1000);
    std::string record = padRight(number, kLetterTextOffset);
    for (int k = 0; k < kLetterTextLines; ++k)
        record +=
            padRight(k < static_cast<int>(textLines.size()) ? textLines[k] : "", kLetterLineWidth);
    record += ' ';
    return record;
}

}  // namespace meridock
