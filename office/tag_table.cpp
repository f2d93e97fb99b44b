#include "office/tag_table.h"

#include <algorithm>

#include "office/client_record.h"
#include "services/base/fixed_text.h"

namespace meridock {

namespace {

bool isEmpty(const TagEntry& e) { return isBlank(e.sortKey); }

}  // namespace

bool TagTable::contains(std::string_view sortKey) const {
    for (const TagEntry& e : entries_) {
        if (isEmpty(e)) return false;
        if (e.sortKey == sortKey) return true;
    }
    return false;
}

Toggle TagTable::toggle(const ClientRecord& client) {
    auto end = std::find_if(entries_.begin(), entries_.end(), isEmpty);
    auto found = std::find_if(entries_.begin(), end,
                              [&](const TagEntry& e) { return e.sortKey == client.sortKey(); });
    if (found != end) {
        std::move(found + 1, end, found);
        *(end - 1) = TagEntry{};
        --count_;
        return Toggle::Untagged;
    }
    if (end == entries_.end()) return Toggle::TableFull;
    end->sortKey = std::string(client.sortKey());
    end->name = std::string(client.get(client::kName));
    ++count_;
    return Toggle::Tagged;
}

void TagTable::sort() {
    std::stable_sort(entries_.begin(), std::find_if(entries_.begin(), entries_.end(), isEmpty),
                     [](const TagEntry& a, const TagEntry& b) { return a.sortKey < b.sortKey; });
}

void TagTable::clear() {
    entries_.fill(TagEntry{});
    count_ = 0;
}

}  // namespace meridock
