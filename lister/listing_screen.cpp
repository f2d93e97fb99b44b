#include "lister/listing_screen.h"

#include <array>
#include <vector>

#include "lister/byte_counts.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

// Colours that no configuration changes.
constexpr uint8_t kBarColour = 0x74;      // red on light grey
constexpr uint8_t kTitleColour = 0x4F;    // white on red, also the listing's messages
constexpr uint8_t kPathColour = 0x0A;     // light green
constexpr uint8_t kValueColour = 0x0E;    // yellow
constexpr uint8_t kRuleColour = 0x0B;     // light cyan, also the summary's words
constexpr uint8_t kMessageColour = 0x0C;  // light red
constexpr uint8_t kHidden = 0x00;         // black on black
constexpr uint8_t kSummaryBlank = 0x0F;   // the line scrolled in for the summary

// The fixed texts of the top of the screen, in the order they are written.
struct FixedText {
    int line;
    int column;
    std::string_view text;
    uint8_t colour;
};
constexpr std::string_view kBar =
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF";  // ▀ x 24
constexpr std::array kHeading = {
    FixedText{2, 1, kBar, kBarColour},
    FixedText{2, 57, kBar, kBarColour},
    FixedText{2, 23, "   Tintlist Viewer version 1.5    ", kTitleColour},
    FixedText{3, 1, "  Path =                                       Directories =       Files = ",
              kPathColour},
};
constexpr int kPatternColumn = 11;
constexpr size_t kPatternWidth = 36;  // up to the blank before "Directories ="
constexpr int kDirectoryCountColumn = 62;
constexpr int kFileCountColumn = 77;
constexpr int kTopRuleLine = 4;

// The listing: lines 5-24, four columns of 20, a name of 12 and a size of 7.
constexpr int kFirstListingLine = 5;
constexpr int kLastLine = 25;
constexpr int kLinesPerPage = 20;
constexpr int kColumns = 4;
constexpr int kColumnWidth = 20;
constexpr size_t kNameWidth = 12;
constexpr int kSizeOffset = 12;
constexpr std::string_view kDirectoryMark = "<DIR>  ";
constexpr std::string_view kSeparator = "\xB3";  // │
constexpr std::string_view kPrompt = "<Press any key to continue..>";
constexpr int kPromptColumn = 5;
constexpr std::string_view kNoFiles = "******** No matching files found ********";
constexpr int kMessageColumn = 20;

// The summary line.
constexpr std::string_view kFreeLabel = "Available disk space: ";
constexpr int kFreeColumn = 23;
constexpr int kMiddleColumn = 32;
constexpr std::string_view kTotalLabel = "            Listing contains:";
constexpr int kTotalColumn = 66;
constexpr int kTotalUnitColumn = 75;
constexpr std::string_view kNoConfiguration = "*** No TINTLIST.CFG found ***";
constexpr int kNoConfigurationColumn = 25;

// ═ x 19, a joint, three times, then ═ x 20.
std::string rule(char joint) {
    std::string text;
    for (int column = 1; column <= 80; ++column)
        text += column % kColumnWidth == 0 && column < 80 ? joint : '\xCD';
    return text;
}
constexpr char kTopJoint = '\xD1';     // ╤
constexpr char kBottomJoint = '\xCF';  // ╧

// One line of the listing: a row of entries, or a message across it.
struct ListingLine {
    int row = 0;  // 1-based; 0 for a message
    std::string message;
};

std::vector<ListingLine> listingLines(const Listing& listing, int rows) {
    std::vector<ListingLine> lines;
    if (listing.entries.empty()) lines.push_back({0, std::string(kNoFiles)});
    for (int row = 1; row <= rows; ++row) lines.push_back({row, {}});
    if (listing.notListed > 0)
        lines.push_back({0, "******** " + std::to_string(listing.notListed) +
                                " more entries not listed ********"});
    return lines;
}

void drawRow(TextScreen& screen, int line, int row, int rows, const Listing& listing,
             const ColourConfig& colours) {
    for (int column = 0; column < kColumns; ++column) {
        const size_t index = static_cast<size_t>(row - 1 + column * rows);
        const int left = kColumnWidth * column + 1;
        if (index < listing.entries.size()) {
            const ListingEntry& entry = listing.entries[index];
            if (entry.directory) {
                screen.write(line, left, nameField(entry.name), colours.directoryColour);
                screen.write(line, left + kSizeOffset, kDirectoryMark, colours.directoryColour);
            } else {
                screen.write(line, left, nameField(entry.name), colours.fileNameColour(entry.name));
                screen.write(line, left + kSizeOffset, sizeField(entry.size), colours.sizeColour);
            }
        }
        if (column < kColumns - 1)
            screen.write(line, kColumnWidth * (column + 1), kSeparator, kRuleColour);
    }
}

void drawSummary(TextScreen& screen, int line, const Listing& listing, uint64_t freeSpace) {
    SummaryAmount free = summaryAmount(freeSpace);
    SummaryAmount total = summaryAmount(listing.total);
    screen.write(line, 1, kFreeLabel, kRuleColour);
    screen.write(line, kFreeColumn, free.digits, kValueColour);
    screen.write(line, kMiddleColumn, padRight(free.unit, 5) + std::string(kTotalLabel),
                 kRuleColour);
    screen.write(line, kTotalColumn, total.digits, kValueColour);
    screen.write(line, kTotalUnitColumn, total.unit, kRuleColour);
}

}  // namespace

std::string nameField(std::string_view name) {
    if (name.size() <= kNameWidth) return std::string(name);
    return std::string(name.substr(0, kNameWidth - 1)) + '\xAF';  // »
}

std::string patternField(std::string_view pattern) {
    if (pattern.size() <= kPatternWidth) return std::string(pattern);
    return '\xAE' + std::string(pattern.substr(pattern.size() - (kPatternWidth - 1)));  // «
}

Position drawListing(TextScreen& screen, const Listing& listing, const ColourConfig& colours,
                     const ListingHeader& header, const std::function<void()>& waitForKey) {
    screen.clear();
    for (const FixedText& text : kHeading)
        screen.write(text.line, text.column, text.text, text.colour);
    screen.write(3, kPatternColumn, patternField(header.pattern), kValueColour);
    screen.write(3, kDirectoryCountColumn, std::to_string(listing.directories), kValueColour);
    screen.write(3, kFileCountColumn, std::to_string(listing.files), kValueColour);
    screen.write(kTopRuleLine, 1, rule(kTopJoint), kRuleColour);

    // Rows 1-20 on lines 5-24; each later one on line 25, then lines 5-25
    // scroll so that it ends on line 24. Before the 21st, 41st, ... line the
    // prompt waits for a key and is then hidden.
    const int rows = static_cast<int>((listing.entries.size() + kColumns - 1) / kColumns);
    const std::vector<ListingLine> lines = listingLines(listing, rows);
    const int count = static_cast<int>(lines.size());
    for (int number = 1; number <= count; ++number) {
        if (number > kLinesPerPage && (number - 1) % kLinesPerPage == 0) {
            screen.write(kLastLine, kPromptColumn, kPrompt);
            waitForKey();
            screen.setLineAttribute(kLastLine, kHidden);
        }
        const ListingLine& item = lines[static_cast<size_t>(number - 1)];
        const int line = number <= kLinesPerPage ? kFirstListingLine - 1 + number : kLastLine;
        if (item.row > 0)
            drawRow(screen, line, item.row, rows, listing, colours);
        else
            screen.write(line, kMessageColumn, item.message, kTitleColour);
        if (number > kLinesPerPage) screen.scrollUp(kFirstListingLine, kLastLine, kHidden);
    }

    // The bottom rule on the line after the listing. On line 25 it scrolls the
    // whole screen and ends on line 24; then one more line scrolls in for the
    // summary: the whole screen when the listing just filled its 20 lines,
    // lines 5-25 when it went past them.
    int summaryLine;
    if (count < kLinesPerPage) {
        screen.write(kFirstListingLine + count, 1, rule(kBottomJoint), kRuleColour);
        summaryLine = kFirstListingLine + count + 1;
    } else {
        screen.write(kLastLine, 1, rule(kBottomJoint), kRuleColour);
        screen.scrollUp(count == kLinesPerPage ? 1 : kFirstListingLine, kLastLine, kSummaryBlank);
        summaryLine = kLastLine - 1;
    }
    drawSummary(screen, summaryLine, listing, header.freeSpace);
    int lastLine = summaryLine;
    int endColumn = kTotalUnitColumn + static_cast<int>(summaryAmount(listing.total).unit.size());
    if (!colours.found && summaryLine < kLastLine) {
        lastLine = summaryLine + 1;
        screen.write(lastLine, kNoConfigurationColumn, kNoConfiguration, kMessageColour);
        endColumn = kNoConfigurationColumn + static_cast<int>(kNoConfiguration.size());
    }
    if (lastLine < kLastLine) return Position{lastLine + 1, 1};
    return Position{kLastLine, endColumn};
}

}  // namespace meridock
