#include "clients/tag_list.h"

#include <gtest/gtest.h>

#include "clients/client_office_testing.h"
#include "office/tag_table.h"

namespace meridock {
namespace {

// An office with clients N00, N01, ... on file, tagged in the order given.
struct TaggedOffice : ClientOffice {
    explicit TaggedOffice(int clients, std::vector<int> tagOrder = {}) {
        for (int n = 0; n < clients; ++n) add(client(n));
        if (tagOrder.empty())
            for (int n = 0; n < clients; ++n) tagOrder.push_back(n);
        for (int n : tagOrder) state.session.tags.toggle(client(n));
    }
    static ClientRecord client(int n) {
        return person("Name N" + std::string(n < 10 ? "0" : "") + std::to_string(n));
    }
    static std::string name(int n) { return padRight(client(n).get(client::kName), 30); }

    BackTo list(std::string_view keys, bool expectKeysLeft = false) {
        type(keys);
        BackTo result = BackTo::BrowseList;
        EXPECT_EQ(runFlow([&] { result = showTagList(state); }), expectKeysLeft);
        return result;
    }
    std::string shownName(int line) const { return at(line, 36, 30); }
};

TEST(TagList, NamesInKeyOrderWhateverTheTaggingOrder) {
    TaggedOffice office(3, {2, 0, 1});
    office.list("", true);
    EXPECT_EQ(office.shownName(3), TaggedOffice::name(0));
    EXPECT_EQ(office.shownName(4), TaggedOffice::name(1));
    EXPECT_EQ(office.shownName(5), TaggedOffice::name(2));
    EXPECT_EQ(office.shownName(6), std::string(30, ' '));
    EXPECT_EQ(office.s.attribute(3, 36), 0x1E);
    EXPECT_EQ(office.state.session.tags[0].sortKey, TaggedOffice::client(0).sortKey());
}

struct PagingCase {
    int tags;
    std::string_view keys;
    int firstShown;  // -1: a blank first line
    int lastShown;   // on line 22; -1: blank
};

TEST(TagList, PagingByTwenty) {
    const PagingCase cases[] = {
        {20, "<PgDn>", 0, 19},   // the same page again
        {21, "<PgDn>", 20, -1},  // one name
        {21, "<PgDn><PgDn>", 20, -1},
        {21, "<PgDn><PgUp>", 0, 19},
        {45, "<PgDn><PgDn>", 40, -1},
        {45, "<PgDn><PgDn><PgUp>", 20, 39},
        {45, "<PgUp>", 0, 19},
        {80, "<PgDn><PgDn><PgDn><PgDn>", 60, 79},  // no page past entry 80
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.tags) + std::string(c.keys));
        TaggedOffice office(c.tags);
        office.list(c.keys, true);
        auto expected = [](int n) { return n < 0 ? std::string(30, ' ') : TaggedOffice::name(n); };
        EXPECT_EQ(office.shownName(3), expected(c.firstShown));
        EXPECT_EQ(office.shownName(22), expected(c.lastShown));
    }
}

TEST(TagList, OtherKeysGoBackToTheBrowseListWithTheTags) {
    for (std::string_view keys : {"<Esc>", "x", "<Enter>", "<F1>", "<Down>"}) {
        SCOPED_TRACE(std::string(keys));
        TaggedOffice office(3);
        EXPECT_EQ(office.list(keys), BackTo::BrowseList);
        EXPECT_EQ(office.state.session.tags.count(), 3);
    }
}

TEST(TagList, ARunComesBackToTheFirstPageWithTheTags) {
    // The report, given up at the printer-ready question.
    TaggedOffice office(25);
    office.list("<PgDn>r<Esc>", true);
    EXPECT_EQ(office.shownName(3), TaggedOffice::name(0));
    EXPECT_EQ(office.state.session.tags.count(), 25);
}

TEST(TagList, ClearEmptiesTheTableForTheMainMenu) {
    TaggedOffice office(3);
    EXPECT_EQ(office.list("c"), BackTo::MainMenu);
    EXPECT_EQ(office.state.session.tags.count(), 0);
    EXPECT_TRUE(isBlank(office.state.session.tags[0].sortKey));
    EXPECT_EQ(office.clientKeys().size(), 3u);
}

TEST(TagList, DeleteAsksFirst) {
    TaggedOffice office(3);
    office.list("D", true);
    EXPECT_EQ(office.s.backend.bells(), 1);
    EXPECT_EQ(office.at(24, 4, 29), "Hit ENTER to \"really\" delete,");
    EXPECT_EQ(office.at(25, 6, 25), "or ESC to ignore request.");
    EXPECT_EQ(office.s.attribute(24, 4), 0x4F);
}

TEST(TagList, EscAtTheQuestionDeletesNothingAndStaysInTheList) {
    TaggedOffice office(3);
    office.list("d<Esc>", true);
    EXPECT_EQ(office.at(24, 1, 80), std::string(80, ' '));
    EXPECT_EQ(office.at(25, 1, 79), std::string(79, ' '));
    EXPECT_EQ(office.shownName(3), TaggedOffice::name(0));
    EXPECT_EQ(office.clientKeys().size(), 3u);
    EXPECT_EQ(office.state.session.tags.count(), 3);
}

TEST(TagList, DeleteRemovesTaggedClientsAndMemosAndSkipsMissingOnes) {
    TaggedOffice office(5, {3, 1, 4});
    office.addMemo(TaggedOffice::client(1).sortKey(), {"memo of N01"});
    office.addMemo(TaggedOffice::client(2).sortKey(), {"memo of N02"});
    // N04 went since it was tagged (F9 on the form): still in the table.
    ClientRecord gone = TaggedOffice::client(4);
    ASSERT_TRUE(office.state.files.clients.deleteRecord(gone.bytes).ok());

    EXPECT_EQ(office.list("D<Enter>"), BackTo::MainMenu);
    EXPECT_EQ(office.clientKeys(), (std::vector<std::string>{"N00 NAME", "N02 NAME"}));
    EXPECT_EQ(office.memoKeys(), std::vector<std::string>{"N02 NAME"});
    EXPECT_EQ(office.state.session.tags.count(), 0);
    EXPECT_TRUE(isBlank(office.state.session.tags[0].sortKey));
}

TEST(TagList, ClientDeletedEarlierStillShows) {
    TaggedOffice office(2);
    ClientRecord gone = TaggedOffice::client(0);
    ASSERT_TRUE(office.state.files.clients.deleteRecord(gone.bytes).ok());
    office.list("", true);
    EXPECT_EQ(office.shownName(3), TaggedOffice::name(0));
}

}  // namespace
}  // namespace meridock
