#include "lister/listing.h"

#include <algorithm>
#include <limits>

#include "lister/dos_match.h"
#include "services/base/cp437.h"

namespace meridock {
namespace {

uint64_t addWithoutWrap(uint64_t a, uint64_t b) {
    uint64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

// The files a database keeps beside itself while it is open (its log, its
// shared memory, its journal, the sessions' turns at syncing the log) come
// and go with the sessions and are no letters: they are left out wherever
// the database they belong to is beside them.
constexpr std::string_view kDatabaseSideSuffixes[] = {"-wal", "-shm", "-journal", "-sync"};

bool isDatabaseSideFile(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    for (std::string_view suffix : kDatabaseSideSuffixes) {
        if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
        std::error_code error;
        std::filesystem::path owner = path.parent_path() / name.substr(0, name.size() - suffix.size());
        if (std::filesystem::is_regular_file(owner, error)) return true;
    }
    return false;
}

}  // namespace

Listing makeListing(std::vector<ListingEntry> found) {
    std::stable_sort(found.begin(), found.end(),
                     [](const ListingEntry& a, const ListingEntry& b) { return a.name < b.name; });
    Listing listing;
    if (found.size() > Listing::kMaxEntries) {
        listing.notListed = found.size() - Listing::kMaxEntries;
        found.resize(Listing::kMaxEntries);
    }
    for (const ListingEntry& entry : found) {
        if (entry.directory) {
            ++listing.directories;
        } else {
            ++listing.files;
            listing.total = addWithoutWrap(listing.total, entry.size);
        }
    }
    listing.entries = std::move(found);
    return listing;
}

std::vector<ListingEntry> findEntries(const std::filesystem::path& directory,
                                      std::string_view namePattern) {
    namespace fs = std::filesystem;
    std::vector<ListingEntry> found;
    std::error_code error;
    const fs::path where = directory.empty() ? fs::path(".") : directory;
    for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
        std::string name = utf8ToCp437(it->path().filename().string());
        if (name.empty() || name.front() == '.') continue;
        if (!matchesDosPattern(name, namePattern) || isDatabaseSideFile(it->path())) continue;
        std::error_code statError;
        fs::file_status status = it->status(statError);
        if (fs::is_directory(status)) {
            found.push_back({std::move(name), 0, true});
        } else if (fs::is_regular_file(status)) {
            uint64_t size = it->file_size(statError);
            if (!statError) found.push_back({std::move(name), size, false});
        }
    }
    return found;
}

}  // namespace meridock
