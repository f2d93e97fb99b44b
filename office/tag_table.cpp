#include "office/tag_table.h"

#include <algorithm>

#include "office/main_state.h"
#include "services/base/fixed_text.h"

namespace meridock {

namespace {

bool isEmpty(const TagEntry& e) { return isBlank(e.sortKey); }

auto usedEnd(std::array<TagEntry, kMaxTags>& tags) {
    return std::find_if(tags.begin(), tags.end(), isEmpty);
}

}  // namespace

bool isTagged(const MainState& state, std::string_view sortKey) {
    for (const TagEntry& e : state.tags) {
        if (isEmpty(e)) return false;
        if (e.sortKey == sortKey) return true;
    }
    return false;
}

Toggle toggleTag(MainState& state, const ClientRecord& client) {
    auto end = usedEnd(state.tags);
    auto found = std::find_if(state.tags.begin(), end,
                              [&](const TagEntry& e) { return e.sortKey == client.sortKey(); });
    if (found != end) {
        std::move(found + 1, end, found);
        *(end - 1) = TagEntry{};
        --state.tagCount;
        return Toggle::Untagged;
    }
    if (end == state.tags.end()) return Toggle::TableFull;
    end->sortKey = std::string(client.sortKey());
    end->name = std::string(client.get(client::kName));
    ++state.tagCount;
    return Toggle::Tagged;
}

void sortTags(MainState& state) {
    std::stable_sort(state.tags.begin(), usedEnd(state.tags),
                     [](const TagEntry& a, const TagEntry& b) { return a.sortKey < b.sortKey; });
}

void clearTags(MainState& state) {
    state.tags.fill(TagEntry{});
    state.tagCount = 0;
}

}  // namespace meridock
