#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lister/colour_config.h"
#include "lister/listing.h"
#include "lister/text_screen.h"
#include "services/screen/position.h"

namespace meridock {

// What the listing shows besides the entries.
struct ListingHeader {
    std::string pattern;     // code page 437
    uint64_t freeSpace = 0;  // bytes available on the drive
};

// Draws the whole listing: the title, the path line with the counts, the
// entries in four columns (down, then across) between two rules, paging
// through a prompt on line 25 that waits for `waitForKey`, the summary line
// with the free space and the total, and the message when there was no
// configuration file. Past Listing::kMaxEntries a line after the entries
// says how many more were not listed. Gives the place for the terminal's
// cursor afterwards: column 1 of the line below the last line written, or
// after the text of line 25 when that was the last.
Position drawListing(TextScreen& screen, const Listing& listing, const ColourConfig& colours,
                     const ListingHeader& header, const std::function<void()>& waitForKey);

// A name as its 12 columns show it: a longer one is cut to 11 characters and
// "»" marks the cut.
std::string nameField(std::string_view name);
// The pattern as the path line shows it in the 36 columns before
// "Directories =": a longer one keeps its end, "«" marking the cut.
std::string patternField(std::string_view pattern);

}  // namespace meridock
