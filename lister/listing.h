#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace meridock {

// A file or subdirectory found by the search.
struct ListingEntry {
    std::string name;  // code page 437, as long as the file system has it
    uint64_t size = 0;
    bool directory = false;
    friend bool operator==(const ListingEntry&, const ListingEntry&) = default;
};

// What the lister shows: the first kMaxEntries entries in name order.
struct Listing {
    static constexpr size_t kMaxEntries = 500;

    std::vector<ListingEntry> entries;  // sorted by name, byte order
    int directories = 0;                // among the entries
    int files = 0;
    uint64_t total = 0;    // bytes of the listed files (directories not counted)
    size_t notListed = 0;  // matching entries past the first kMaxEntries
};

// Sorts what was found by name and keeps the first kMaxEntries, with the
// counts and the total of what is kept. The total stops at the largest
// 64-bit number rather than wrap.
Listing makeListing(std::vector<ListingEntry> found);

// The entries of the directory whose names match the DOS pattern (see
// dos_match.h): subdirectories and regular files, symbolic links followed.
// Names beginning with "." (hidden on this system, "." and ".."), the side
// files of a database beside them (NAME-wal, NAME-shm, NAME-journal,
// NAME-sync next to NAME) and other kinds of entry are left out. A
// directory that cannot be read gives none.
std::vector<ListingEntry> findEntries(const std::filesystem::path& directory,
                                      std::string_view namePattern);

}  // namespace meridock
