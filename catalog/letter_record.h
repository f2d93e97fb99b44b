#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace meridock {

// A record of the catalog file LETTER.INF (numbered records, record number =
// letter number): 1512 characters. Characters 1-3 and 1512 are not read by
// the catalog (the file we supply holds the letter number and a space there);
// characters 4-1511 are 26 text lines of 58 characters.
//
// A text line that starts with a backslash stands for an empty line followed
// by the rest of the line: that is how a paragraph starts. The backslash is
// never shown or written.
constexpr size_t kLetterRecordLength = 1512;
constexpr int kLetterTextLines = 26;
constexpr size_t kLetterLineWidth = 58;
constexpr size_t kLetterTextOffset = 3;
constexpr char kParagraphMark = '\\';

static_assert(kLetterTextOffset + kLetterTextLines * kLetterLineWidth + 1 == kLetterRecordLength);

// Text line k (1-26) of a record of kLetterRecordLength characters.
std::string_view letterTextLine(std::string_view record, int k);

inline bool startsParagraph(std::string_view textLine) {
    return !textLine.empty() && textLine.front() == kParagraphMark;
}

// The letter as it goes into a letter file: text lines 1 to the last one that
// is not all spaces (line 1 when all are), a paragraph line becoming an empty
// line and its characters 2-58.
std::vector<std::string> letterFileLines(std::string_view record);

// A record holding the given text lines (at most 26 of at most 58 characters
// each; longer input is cut), with the letter number in characters 1-3.
std::string makeLetterRecord(int letterNumber, const std::vector<std::string>& textLines);

}  // namespace meridock
