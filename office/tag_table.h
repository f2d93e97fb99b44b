#pragma once
#include <array>
#include <string>
#include <string_view>

namespace meridock {

struct ClientRecord;

// One tagged client: SORT-KEY (20) and NAME (30); an entry whose SORT-KEY is
// blank is empty.
struct TagEntry {
    std::string sortKey = std::string(20, ' ');
    std::string name = std::string(30, ' ');
};
constexpr size_t kMaxTags = 80;

enum class Toggle { Tagged, Untagged, TableFull };

// The clients tagged on the browse list: up to 80 entries, the used ones
// packed at the front in tagging order (until sorted), the count equal to the
// number of used entries.
class TagTable {
  public:
    // Whether the SORT-KEY is in the table.
    bool contains(std::string_view sortKey) const;

    // Removes the client's tag (later entries move up) or adds it in the
    // first empty entry; with 80 tags a new one is refused and nothing
    // changes.
    Toggle toggle(const ClientRecord& client);

    // Used entries in ascending SORT-KEY order (character codes).
    void sort();

    // Every entry empty, the count zero.
    void clear();

    int count() const { return count_; }  // shown as two digits "00".."80"
    // Entry i (0-79); an empty one past the used entries.
    const TagEntry& operator[](size_t i) const { return entries_[i]; }

  private:
    std::array<TagEntry, kMaxTags> entries_{};
    int count_ = 0;
};

}  // namespace meridock
