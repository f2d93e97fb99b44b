#include "lister/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "services/testing.h"

namespace meridock {
namespace {

std::vector<std::string> namesOf(const std::vector<ListingEntry>& entries) {
    std::vector<std::string> names;
    for (const ListingEntry& entry : entries) names.push_back(entry.name);
    return names;
}

TEST(Listing, SortedByNameInByteOrderWithCountsAndTotal) {
    Listing listing = makeListing({
        {"b.ltr", 10, false},
        {"LETTERS", 0, true},
        {"A.LTR", 5, false},
        {"_X", 7, false},
        {"a.ltr", 3, false},
        {"OLD", 0, true},
    });
    EXPECT_EQ(namesOf(listing.entries),
              (std::vector<std::string>{"A.LTR", "LETTERS", "OLD", "_X", "a.ltr", "b.ltr"}));
    EXPECT_EQ(listing.directories, 2);
    EXPECT_EQ(listing.files, 4);
    EXPECT_EQ(listing.total, 25u);  // directories count nothing
    EXPECT_EQ(listing.notListed, 0u);
}

TEST(Listing, KeepsTheFirst500ByName) {
    std::vector<ListingEntry> found;
    for (int n = 733; n >= 0; --n) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.TXT", n);
        found.push_back({name, 2, n % 100 == 0});
    }
    Listing listing = makeListing(found);
    ASSERT_EQ(listing.entries.size(), 500u);
    EXPECT_EQ(listing.entries.front().name, "F0000.TXT");
    EXPECT_EQ(listing.entries.back().name, "F0499.TXT");
    EXPECT_EQ(listing.notListed, 234u);
    EXPECT_EQ(listing.directories, 5);  // F0000, F0100, ... F0400
    EXPECT_EQ(listing.files, 495);
    EXPECT_EQ(listing.total, 990u);
}

TEST(Listing, TheTotalIsSixtyFourBitsAndNeverWraps) {
    Listing big = makeListing({{"A", 3'000'000'000, false}, {"B", 3'000'000'000, false}});
    EXPECT_EQ(big.total, 6'000'000'000u);
    Listing huge = makeListing({{"A", UINT64_MAX - 1, false}, {"B", 5, false}});
    EXPECT_EQ(huge.total, UINT64_MAX);
}

TEST(Listing, FindsMatchingFilesAndSubdirectories) {
    testing::OfficeFolder office;
    office.write("A.LTR", "hello");
    office.write("b.ltr", "");
    office.write("NOTES.TXT", "x");
    office.write("README", "abc");
    office.write(".hidden.ltr", "secret");
    office.write("MARKER.LTR", std::string(999999, 'x'));  // once the directory marker
    std::filesystem::create_directory(office.path() / "LETTERS");
    std::filesystem::create_directory(office.path() / "OLD.LTR");
    std::filesystem::create_symlink("A.LTR", office.path() / "LINK.LTR");
    std::filesystem::create_symlink("nowhere", office.path() / "BROKEN.LTR");

    auto byName = [](std::vector<ListingEntry> entries) {
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        return entries;
    };
    EXPECT_EQ(byName(findEntries(office.path(), "*.ltr")),
              (std::vector<ListingEntry>{{"A.LTR", 5, false},
                                         {"LINK.LTR", 5, false},
                                         {"MARKER.LTR", 999999, false},
                                         {"OLD.LTR", 0, true},
                                         {"b.ltr", 0, false}}));
    EXPECT_EQ(findEntries(office.path(), "*.*").size(), 8u);
    EXPECT_EQ(findEntries("", "readme.*"), (std::vector<ListingEntry>{{"README", 3, false}}));
    EXPECT_TRUE(findEntries(office.path() / "MISSING", "*.*").empty());
}

TEST(Listing, LeavesOutTheSideFilesOfOpenDatabases) {
    testing::OfficeFolder office;
    for (const char* name : {"MERIDOCK.DAT", "MERIDOCK.DAT-wal", "MERIDOCK.DAT-shm", "MERIDOCK.DAT-sync",
                             "MERIMEMO.DAT", "MERIMEMO.DAT-journal", "NOTES-wal", "-wal"})
        office.write(name, "x");
    std::vector<std::string> names = namesOf(makeListing(findEntries(office.path(), "*.*")).entries);
    // A file that only looks like a side file, with nothing beside it, is shown.
    EXPECT_EQ(names, (std::vector<std::string>{"-wal", "MERIDOCK.DAT", "MERIMEMO.DAT", "NOTES-wal"}));
}

TEST(Listing, NamesAreHeldInTheCodePage) {
    testing::OfficeFolder office;
    office.write("caf\xC3\xA9.ltr", "");  // é in UTF-8
    office.write("bad\x1B[2J.ltr", "");
    std::vector<ListingEntry> found = makeListing(findEntries(office.path(), "*.LTR")).entries;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "bad\x1B[2J.ltr");  // shown as glyphs, never sent raw
    EXPECT_EQ(found[1].name, "caf\x82.ltr");
}

}  // namespace
}  // namespace meridock
