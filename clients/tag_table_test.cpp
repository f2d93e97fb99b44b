/*
 * Checks the tag table directly, without the list screen: toggling, the limit of 80, sorting and
 * clearing. Clients are tagged through toggleTag, and the tests then compare its answer, tagCount
 * and the entries themselves, since the count and the table have to agree after each change.
 */
#include "office/tag_table.h"

#include <gtest/gtest.h>

#include "clients/client_office_testing.h"

namespace meridock {
namespace {

using testing::ClientOffice;
using testing::key;
using testing::person;

// Skips blank entries wherever they stand, so a gap would not show in the result; tests that care
// about gaps look at single entries as well.
std::vector<std::string> tagKeys(const MainState& state) {
    std::vector<std::string> out;
    for (const TagEntry& e : state.tags)
        if (!isBlank(e.sortKey)) out.emplace_back(trimRight(e.sortKey));
    return out;
}

TEST(TagTable, UntaggingClosesTheGapAndKeepsTheOrder) {
    ClientOffice office;
    MainState& state = office.state;
    EXPECT_EQ(toggleTag(state, person("Al A")), Toggle::Tagged);
    EXPECT_EQ(toggleTag(state, person("Bo B")), Toggle::Tagged);
    EXPECT_EQ(toggleTag(state, person("Cy C")), Toggle::Tagged);
    EXPECT_EQ(toggleTag(state, person("Al A")), Toggle::Untagged);
    EXPECT_EQ(tagKeys(state), (std::vector<std::string>{"B BO", "C CY"}));
    EXPECT_EQ(state.tagCount, 2);
    // The name moves up together with its key.
    EXPECT_EQ(state.tags[0].name, padRight("Bo B", 30));
    // The place the last entry moved out of has to be blank, or C CY would stand in the table
    // twice.
    EXPECT_TRUE(isBlank(state.tags[2].sortKey));
    EXPECT_TRUE(isTagged(state, key("C CY")));
    EXPECT_FALSE(isTagged(state, key("A AL")));
}

TEST(TagTable, EightyFirstTagIsRefused) {
    ClientOffice office;
    MainState& state = office.state;
    // Counting from 100 gives P100 to P179, 80 different one-word names, each of which is its own
    // key.
    for (int n = 0; n < 80; ++n)
        ASSERT_EQ(toggleTag(state, person("P" + std::to_string(100 + n))), Toggle::Tagged);
    EXPECT_EQ(toggleTag(state, person("Late Comer")), Toggle::TableFull);
    EXPECT_EQ(state.tagCount, 80);
    EXPECT_FALSE(isTagged(state, key("COMER LATE")));
    // Untagging still works on a full table.
    EXPECT_EQ(toggleTag(state, person("P150")), Toggle::Untagged);
    // Taking out P150 moves the later entries up by one, so the free place is the last, index 79.
    EXPECT_EQ(toggleTag(state, person("Late Comer")), Toggle::Tagged);
    EXPECT_EQ(state.tags[79].sortKey, key("COMER LATE"));
}

TEST(TagTable, SortIsByCharacterCodeAndStable) {
    ClientOffice office;
    MainState& state = office.state;
    // A space sorts before "D", so MC DONALD comes before MCDONALD. The byte \x9a must sort after
    // "Z", which holds only when characters compare as unsigned. Its literal is split because "B"
    // and "E" would be read as hex digits.
    const char* keys[] = {"MCDONALD", "MC DONALD",
                          "\x9a"
                          "BER",
                          "ZED", "ABE"};
    for (const char* k : keys) {
        ClientRecord r;
        r.set(client::kSortKey, k);
        r.set(client::kName, std::string("name of ") + k);
        toggleTag(state, r);
    }
    // Two entries of the same key cannot come from the browse list; they can
    // from a record that moved. The first tagged stays first.
    state.tags[5] = {key("ABE"), padRight("second ABE", 30)};
    // The second ABE was written straight into the table, as toggling the same key again would
    // have untagged the first.
    sortTags(state);
    EXPECT_EQ(tagKeys(state),
              (std::vector<std::string>{"ABE", "ABE", "MC DONALD", "MCDONALD", "ZED",
                                        "\x9a"
                                        "BER"}));
    EXPECT_EQ(state.tags[0].name, padRight("name of ABE", 30));
    EXPECT_EQ(state.tags[1].name, padRight("second ABE", 30));
}

TEST(TagTable, ClearEmptiesEverything) {
    ClientOffice office;
    toggleTag(office.state, person("Al A"));
    clearTags(office.state);
    EXPECT_TRUE(tagKeys(office.state).empty());
    EXPECT_EQ(office.state.tagCount, 0);
}

}  // namespace
}  // namespace meridock
