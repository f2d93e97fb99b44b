#include "office/tag_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/client_record.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

std::string key(std::string_view sortKey) { return padRight(sortKey, 20); }

ClientRecord client(std::string_view sortKey, std::string_view name) {
    ClientRecord r;
    r.set(client::kSortKey, sortKey);
    r.set(client::kName, name);
    return r;
}

std::vector<std::string> tagKeys(const TagTable& tags) {
    std::vector<std::string> out;
    for (size_t n = 0; n < kMaxTags; ++n)
        if (!isBlank(tags[n].sortKey)) out.emplace_back(trimRight(tags[n].sortKey));
    return out;
}

TEST(TagTable, UntaggingClosesTheGapAndKeepsTheOrder) {
    TagTable tags;
    EXPECT_EQ(tags.toggle(client("A AL", "Al A")), Toggle::Tagged);
    EXPECT_EQ(tags.toggle(client("B BO", "Bo B")), Toggle::Tagged);
    EXPECT_EQ(tags.toggle(client("C CY", "Cy C")), Toggle::Tagged);
    EXPECT_EQ(tags.toggle(client("A AL", "Al A")), Toggle::Untagged);
    EXPECT_EQ(tagKeys(tags), (std::vector<std::string>{"B BO", "C CY"}));
    EXPECT_EQ(tags.count(), 2);
    EXPECT_EQ(tags[0].name, padRight("Bo B", 30));
    EXPECT_TRUE(isBlank(tags[2].sortKey));
    EXPECT_TRUE(tags.contains(key("C CY")));
    EXPECT_FALSE(tags.contains(key("A AL")));
}

TEST(TagTable, EightyFirstTagIsRefused) {
    TagTable tags;
    for (int n = 0; n < 80; ++n) {
        const std::string name = "P" + std::to_string(100 + n);
        ASSERT_EQ(tags.toggle(client(name, name)), Toggle::Tagged);
    }
    EXPECT_EQ(tags.toggle(client("COMER LATE", "Late Comer")), Toggle::TableFull);
    EXPECT_EQ(tags.count(), 80);
    EXPECT_FALSE(tags.contains(key("COMER LATE")));
    // Untagging still works on a full table.
    EXPECT_EQ(tags.toggle(client("P150", "P150")), Toggle::Untagged);
    EXPECT_EQ(tags.toggle(client("COMER LATE", "Late Comer")), Toggle::Tagged);
    EXPECT_EQ(tags[79].sortKey, key("COMER LATE"));
}

TEST(TagTable, SortIsByCharacterCode) {
    TagTable tags;
    const char* keys[] = {"MCDONALD", "MC DONALD",
                          "\x9a"
                          "BER",
                          "ZED", "ABE"};
    for (const char* k : keys) tags.toggle(client(k, std::string("name of ") + k));
    tags.sort();
    EXPECT_EQ(tagKeys(tags), (std::vector<std::string>{"ABE", "MC DONALD", "MCDONALD", "ZED",
                                                       "\x9a"
                                                       "BER"}));
    EXPECT_EQ(tags[0].name, padRight("name of ABE", 30));
    EXPECT_EQ(tags.count(), 5);
}

TEST(TagTable, ClearEmptiesEverything) {
    TagTable tags;
    tags.toggle(client("A AL", "Al A"));
    tags.clear();
    EXPECT_TRUE(tagKeys(tags).empty());
    EXPECT_EQ(tags.count(), 0);
    EXPECT_EQ(tags.toggle(client("A AL", "Al A")), Toggle::Tagged) << "usable again";
}

}  // namespace
}  // namespace meridock
