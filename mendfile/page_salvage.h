#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace meridock::mend {

// What could be read of an indexed file page by page: the records, by the
// key they are filed under, and how many pages held neither records nor free
// space.
struct PageSalvage {
    std::map<std::string, std::string> records;
    size_t pages = 0;
    size_t unreadablePages = 0;
};

// Reads the database file of an indexed file page by page, past any damage:
// every entry of every index page that parses as one of our records (a key
// and a record of the given lengths) is taken, under the key it is filed
// under, whatever the record's own key field says. Pages on the free list
// are left out, so that records deleted long ago do not come back.
PageSalvage salvagePages(const std::filesystem::path& path, size_t recordLength, size_t keyLength);

}  // namespace meridock::mend
