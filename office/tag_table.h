#pragma once
#include <string_view>

namespace meridock {

struct MainState;
struct ClientRecord;

// The tag table of MainState: used entries packed at the front in tagging
// order (until sorted), the tag count equal to the number of used entries.

// Whether the SORT-KEY is in the table (entries searched up to the first
// empty one).
bool isTagged(const MainState& state, std::string_view sortKey);

enum class Toggle { Tagged, Untagged, TableFull };
// Removes the client's tag (later entries move up) or adds it in the first
// empty entry; with 80 tags a new one is refused and nothing changes.
Toggle toggleTag(MainState& state, const ClientRecord& client);

// Used entries in ascending SORT-KEY order (character codes), equal keys
// keeping their relative order.
void sortTags(MainState& state);

// Every entry empty, the count zero.
void clearTags(MainState& state);

}  // namespace meridock
