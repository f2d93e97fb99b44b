#include "clients/sort_key.h"

#include "services/base/fixed_text.h"

namespace meridock {

namespace {

constexpr size_t kKeyLength = 20;
constexpr size_t kNameLength = 30;

std::string companyKey(std::string_view name) {
    // A company called just "The" keeps it: a blank key would hide the client
    // from the browse list for good, where it could be neither opened nor
    // deleted.
    bool leadingThe = name.starts_with("The ") || name.starts_with("THE ");
    if (leadingThe && !isBlank(name.substr(4))) name.remove_prefix(4);
    return padRight(name, kKeyLength);
}

std::string individualKey(std::string_view name) {
    std::string key(kKeyLength, ' ');
    size_t last = name.find_last_not_of(' ');
    if (last == std::string_view::npos) return key;
    size_t spaceBefore = name.rfind(' ', last);
    size_t surname = spaceBefore == std::string_view::npos ? 0 : spaceBefore + 1;

    size_t k = 0;
    for (size_t n = surname; n < name.size() && name[n] != ' ' && k < kKeyLength; ++n)
        key[k++] = name[n];
    ++k;  // one space between the surname and the first names
    for (size_t n = 0; n < surname && k < kKeyLength; ++n) key[k++] = name[n];
    return key;
}

}  // namespace

std::string buildSortKey(std::string_view name, bool company) {
    name = name.substr(0, std::min(name.size(), kNameLength));
    return upperAscii(company ? companyKey(name) : individualKey(name));
}

}  // namespace meridock
