#include "clients/browse_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "clients/client_office_testing.h"
#include "office/tag_table.h"

namespace meridock {
namespace {

constexpr uint8_t kRowColours = 0x1F;  // bright white on blue
constexpr uint8_t kBarColours = 0x70;  // black on white
constexpr char kCheck = '\xfb';

// Individuals "Name N00", "Name N01", ... (keys "N00 NAME", ...), city C<n>.
ClientRecord numbered(int n) {
    std::string digits = (n < 10 ? "0" : "") + std::to_string(n);
    return person("Name N" + digits, "City " + digits, "555-01" + digits);
}

struct BrowseOffice : ClientOffice {
    explicit BrowseOffice(int clients = 0) {
        for (int n = 0; n < clients; ++n) add(numbered(n));
    }
    // Runs the browse list on the keys as "R" in the main menu starts it;
    // true when it was still waiting for a key.
    bool browse(std::string_view keys) {
        state.session.reset();
        type(keys);
        return runFlow([&] { openBrowseList(state); });
    }
    std::string nameOnLine(int line) const { return at(line, 8, 30); }
    std::string rowName(int row) const { return nameOnLine(row + 1); }
    // The row (1-21) whose line carries the bar colours; 0 when none, -1 when
    // more than one.
    int barRow() const {
        int found = 0;
        for (int row = 1; row <= 21; ++row) {
            bool on = true;
            for (int column = 8; column <= 73; ++column)
                on = on && s.attribute(row + 1, column) == kBarColours;
            if (on) found = found ? -1 : row;
        }
        return found;
    }
    char mark(int row) const { return at(row + 1, 7, 1)[0]; }
};

std::string nameOf(int n) { return padRight(numbered(n).get(client::kName), 30); }
const std::string kBlankName(30, ' ');

TEST(BrowseList, EmptyFileNotice) {
    BrowseOffice office;
    EXPECT_TRUE(office.browse(""));
    EXPECT_EQ(office.at(4, 18, 43), "NO RECORDS EXIST YET. USE \"ADD\" INDIVIDUAL ");
    EXPECT_EQ(office.at(5, 18, 45), "OR \"ADD\" COMPANY TO PUT SOME RECORDS ON FILE.");
    EXPECT_EQ(office.at(7, 28, 25), "NOW HIT ENTER TO PROCEED.");
    EXPECT_EQ(office.s.attribute(4, 18), 0x0F);
    EXPECT_FALSE(office.browse("x"));  // any key: back to the main menu
}

TEST(BrowseList, F5WithoutCompaniesGivesTheNoticeThenTheMenu) {
    BrowseOffice office(3);
    EXPECT_TRUE(office.browse("<F5>"));
    EXPECT_EQ(office.at(7, 28, 25), "NOW HIT ENTER TO PROCEED.");
    EXPECT_FALSE(office.browse("<F5><Enter>"));
}

TEST(BrowseList, RowLayoutByKindAndTheBar) {
    BrowseOffice office;
    office.add(person("Ann Lee", "Ames", "555-0101"));
    office.add(company("Acme Ltd", "Jo Ames", "555-0199"));
    EXPECT_TRUE(office.browse(""));
    EXPECT_EQ(office.rowName(1), padRight("Acme Ltd", 30));
    EXPECT_EQ(office.at(2, 40, 20), padRight("Jo Ames", 20));
    EXPECT_EQ(office.at(2, 62, 12), padRight("555-0199", 12));
    EXPECT_EQ(office.rowName(2), padRight("Ann Lee", 30));
    EXPECT_EQ(office.at(3, 40, 20), padRight("Ames", 20));
    EXPECT_EQ(office.at(3, 62, 12), padRight("555-0101", 12));
    EXPECT_EQ(office.rowName(3), kBlankName);
    EXPECT_EQ(office.barRow(), 1);
    EXPECT_EQ(office.s.attribute(2, 7), kRowColours);
    EXPECT_NE(office.s.attribute(2, 74), kBarColours);
    EXPECT_EQ(office.s.attribute(3, 8), kRowColours);
    EXPECT_EQ(office.s.attribute(4, 40), kRowColours);  // empty rows in the same colours
    // The background: headings over the columns, nothing tagged.
    EXPECT_EQ(office.at(1, 8, 4), "NAME");
    EXPECT_EQ(office.at(25, 5, 6), "      ");
}

TEST(BrowseList, TwentyOneClientsMakeOnePage) {
    BrowseOffice office(21);
    EXPECT_TRUE(office.browse(repeat("<Down>", 4)));
    EXPECT_EQ(office.rowName(1), nameOf(0));
    EXPECT_EQ(office.rowName(21), nameOf(20));
    EXPECT_EQ(office.barRow(), 5);

    EXPECT_TRUE(office.browse(repeat("<Down>", 4) + "<PgDn>"));  // the same page, bar on row 1
    EXPECT_EQ(office.rowName(1), nameOf(0));
    EXPECT_EQ(office.rowName(21), nameOf(20));
    EXPECT_EQ(office.barRow(), 1);

    EXPECT_TRUE(office.browse(repeat("<Down>", 4) + "<PgUp>"));  // from the beginning
    EXPECT_EQ(office.rowName(1), nameOf(0));
    EXPECT_EQ(office.barRow(), 1);
}

TEST(BrowseList, ThirtyClientsPageDownAndUp) {
    BrowseOffice office(30);
    EXPECT_TRUE(office.browse(repeat("<Down>", 14) + "<PgDn>"));
    for (int row = 1; row <= 9; ++row) EXPECT_EQ(office.rowName(row), nameOf(20 + row));
    EXPECT_EQ(office.rowName(10), kBlankName);
    EXPECT_EQ(office.barRow(), 9);  // from row 15 up to the last client

    EXPECT_TRUE(office.browse(repeat("<Down>", 14) + "<PgDn><PgUp>"));
    EXPECT_EQ(office.rowName(1), nameOf(0));
    EXPECT_EQ(office.rowName(21), nameOf(20));
    EXPECT_EQ(office.barRow(), 9);  // remembered

    EXPECT_TRUE(office.browse("<PgDn><Down><Down><PgDn>"));  // the last page again
    EXPECT_EQ(office.rowName(1), nameOf(21));
    EXPECT_EQ(office.barRow(), 1);
}

TEST(BrowseList, PgUpFromAPartPageBackPastTheStart) {
    // After scrolling by one the page starts at client 1: PgUp cannot fill
    // 21 rows before it and starts from the beginning.
    BrowseOffice office(30);
    EXPECT_TRUE(office.browse(repeat("<Down>", 21) + "<PgUp>"));
    EXPECT_EQ(office.rowName(1), nameOf(0));
    EXPECT_EQ(office.barRow(), 1);
}

TEST(BrowseList, DownWrapsToTheTopOfAShortPage) {
    BrowseOffice office(5);
    EXPECT_TRUE(office.browse(repeat("<Down>", 4)));
    EXPECT_EQ(office.barRow(), 5);
    EXPECT_TRUE(office.browse(repeat("<Down>", 5)));
    EXPECT_EQ(office.barRow(), 1);
    EXPECT_TRUE(office.browse("<Up>"));  // nothing before the first client
    EXPECT_EQ(office.barRow(), 1);
    EXPECT_EQ(office.rowName(1), nameOf(0));
}

TEST(BrowseList, LetterJumps) {
    BrowseOffice office;
    for (auto name : {"Al Adams", "Bo Reed", "Cy Smith", "Di Stone", "Ed Young"})
        office.add(person(name));
    for (std::string_view keys : {"s", "S", "<Down><Down>s"}) {
        SCOPED_TRACE(std::string(keys));
        EXPECT_TRUE(office.browse(keys));
        EXPECT_EQ(office.rowName(1), padRight("Cy Smith", 30));
        EXPECT_EQ(office.rowName(4), kBlankName);
        EXPECT_EQ(office.barRow(), 1);
    }
    EXPECT_TRUE(office.browse("<Down>z"));  // nothing from Z on: the beginning
    EXPECT_EQ(office.rowName(1), padRight("Al Adams", 30));
    EXPECT_EQ(office.barRow(), 1);
    EXPECT_TRUE(office.browse("1"));  // not a letter: ignored
    EXPECT_EQ(office.rowName(1), padRight("Al Adams", 30));
}

TEST(BrowseList, SelectionKeys) {
    BrowseOffice office;
    office.add(person("Ann Lee"));
    office.add(company("Acme Ltd"));
    office.add(company("Best Co"));
    EXPECT_TRUE(office.browse("<F5>"));
    EXPECT_EQ(office.rowName(1), padRight("Acme Ltd", 30));
    EXPECT_EQ(office.rowName(2), padRight("Best Co", 30));
    EXPECT_EQ(office.rowName(3), kBlankName);
    EXPECT_TRUE(office.browse("<F7>"));
    EXPECT_EQ(office.rowName(1), padRight("Ann Lee", 30));
    EXPECT_EQ(office.rowName(2), kBlankName);
    EXPECT_TRUE(office.browse("<F9>"));
    EXPECT_EQ(office.rowName(2), padRight("Best Co", 30));
    EXPECT_EQ(office.rowName(3), padRight("Ann Lee", 30));
    EXPECT_EQ(office.state.session.selection, Selection::All);
}

TEST(BrowseList, IndividualsOnlyScrollPastCompanies) {
    BrowseOffice office(21);  // N00 .. N20
    for (auto name : {"N3 One Co", "N3 Two Co", "N3 Three Co"}) office.add(company(name));
    office.add(person("Pat Nzz"));  // key NZZ PAT: after the companies
    office.add(person("Pam Pzz"));
    EXPECT_TRUE(office.browse("<F7>" + repeat("<Down>", 21)));
    EXPECT_EQ(office.rowName(21), padRight("Pat Nzz", 30));
    EXPECT_EQ(office.rowName(20), nameOf(20));
    EXPECT_EQ(office.rowName(1), nameOf(1));
    EXPECT_EQ(office.barRow(), 21);

    // ENTER opens the client shown on the bar's row.
    EXPECT_TRUE(office.browse("<F7>" + repeat("<Down>", 21) + "<Enter>"));
    EXPECT_EQ(office.at(7, 32, 30), padRight("Pat Nzz", 30));
    EXPECT_TRUE(office.browse("<F7>" + repeat("<Down>", 21) + "<Up><Enter>"));
    EXPECT_EQ(office.at(7, 32, 30), nameOf(20));
}

TEST(BrowseList, ScrollingAtTheEndBringsInABlankRow) {
    BrowseOffice office(22);
    EXPECT_TRUE(office.browse(repeat("<Down>", 22)));
    EXPECT_EQ(office.rowName(20), nameOf(21));
    EXPECT_EQ(office.rowName(21), kBlankName);
    EXPECT_EQ(office.barRow(), 20);  // the last client
    EXPECT_TRUE(office.browse(repeat("<Down>", 23)));
    EXPECT_EQ(office.barRow(), 1);
    EXPECT_EQ(office.rowName(1), nameOf(2));
}

TEST(BrowseList, ScrollingUpBringsInTheClientBefore) {
    BrowseOffice office(30);
    EXPECT_TRUE(office.browse("<PgDn><Up>"));
    EXPECT_EQ(office.rowName(1), nameOf(20));
    EXPECT_EQ(office.rowName(2), nameOf(21));
    EXPECT_EQ(office.rowName(10), nameOf(29));
    EXPECT_EQ(office.barRow(), 1);
    EXPECT_EQ(office.at(2, 40, 20), padRight("City 20", 20));
}

TEST(BrowseList, TagMarksFollowScrollingAndPaging) {
    BrowseOffice office(30);
    // Tag N01 (row 2): the bar moves on to row 3.
    EXPECT_TRUE(office.browse("<Down><Space>"));
    EXPECT_EQ(office.mark(2), kCheck);
    EXPECT_EQ(office.mark(1), ' ');
    EXPECT_EQ(office.barRow(), 3);
    EXPECT_EQ(office.at(25, 5, 6), "Tag= 1");

    // Scrolled by one: N01 is on row 1.
    EXPECT_TRUE(office.browse("<Down><Space>" + repeat("<Down>", 19)));
    EXPECT_EQ(office.rowName(1), nameOf(1));
    EXPECT_EQ(office.mark(1), kCheck);
    EXPECT_EQ(office.mark(2), ' ');

    // Paged away and back.
    EXPECT_TRUE(office.browse("<Down><Space><PgDn><PgUp>"));
    EXPECT_EQ(office.mark(2), kCheck);
    EXPECT_TRUE(office.browse("<Down><Space>" + repeat("<Down>", 19) + "<PgDn>"));
    EXPECT_EQ(office.rowName(1), nameOf(22));
    EXPECT_EQ(office.mark(1), ' ');
    EXPECT_TRUE(office.browse("<Down><Space>" + repeat("<Down>", 19) + "<PgDn><PgUp>"));
    EXPECT_EQ(office.rowName(1), nameOf(1));
    EXPECT_EQ(office.mark(1), kCheck);
}

TEST(BrowseList, CounterAndUntagging) {
    BrowseOffice office(12);
    EXPECT_TRUE(office.browse(repeat("<Space>", 9)));
    EXPECT_EQ(office.at(25, 5, 6), "Tag= 9");
    EXPECT_EQ(office.s.attribute(25, 5), 0x4F);
    EXPECT_EQ(office.s.attribute(25, 10), 0x4E);
    EXPECT_EQ(office.barRow(), 10);
    EXPECT_TRUE(office.browse(repeat("<Space>", 10)));
    EXPECT_EQ(office.at(25, 5, 6), "Tag=10");

    // Untag the only tag: the mark and the counter go.
    EXPECT_TRUE(office.browse("<Space><Up><Space>"));
    EXPECT_EQ(office.mark(1), ' ');
    EXPECT_EQ(office.s.attribute(2, 7), 0x16);  // a space in yellow on blue
    EXPECT_EQ(office.at(25, 5, 6), "      ");
    EXPECT_EQ(office.state.session.tags.count(), 0);
}

TEST(BrowseList, TagThreeUntagTheFirst) {
    BrowseOffice office(5);
    EXPECT_TRUE(office.browse("<Space><Space><Space><Up><Up><Up><Space>"));
    EXPECT_EQ(office.state.session.tags.count(), 2);
    EXPECT_EQ(office.state.session.tags[0].sortKey, numbered(1).sortKey());
    EXPECT_EQ(office.state.session.tags[1].sortKey, numbered(2).sortKey());
    EXPECT_EQ(office.at(25, 5, 6), "Tag= 2");
}

TEST(BrowseList, EightyFirstTagShowsTheLimit) {
    BrowseOffice office(85);
    EXPECT_TRUE(office.browse(repeat("<Space>", 81)));
    EXPECT_EQ(office.s.backend.bells(), 1);
    EXPECT_EQ(office.at(25, 13, 54), "You have tagged the maximum 80 allowed. Hit ENTER now!");
    EXPECT_EQ(office.s.attribute(25, 13), 0x4F);
    EXPECT_EQ(office.at(24, 1, 80), std::string(80, ' '));
    EXPECT_EQ(office.state.session.tags.count(), 80);

    // ENTER: the page again from its first client (N60 after the scrolling).
    EXPECT_TRUE(office.browse(repeat("<Space>", 81) + "<Enter>"));
    EXPECT_EQ(office.rowName(1), nameOf(60));
    EXPECT_EQ(office.barRow(), 1);
    EXPECT_EQ(office.at(25, 5, 6), "Tag=80");
    EXPECT_FALSE(office.state.session.tags.contains(numbered(80).sortKey()));
}

TEST(BrowseList, LeavingWithoutTagsGoesToTheMenu) {
    BrowseOffice office(3);
    EXPECT_FALSE(office.browse("<Esc>"));
    // F1: the General Print Options menu for everyone; "M" the main menu.
    EXPECT_TRUE(office.browse("<F1>"));
    EXPECT_NE(office.at(6, 24, 34).find("General Print Options"), std::string::npos);
    EXPECT_FALSE(office.browse("<F1>m"));
}

TEST(BrowseList, EscWithTagsShowsTheSortedTagListAndComesBack) {
    BrowseOffice office(30);
    EXPECT_TRUE(office.browse("<PgDn><Space><PgUp><Space><Esc>"));
    EXPECT_EQ(office.at(3, 36, 30), nameOf(1));
    EXPECT_EQ(office.at(4, 36, 30), nameOf(21));
    // Any key: the list again from the first client of the page shown.
    EXPECT_TRUE(office.browse("<PgDn><Space><Esc>x"));
    EXPECT_EQ(office.rowName(1), nameOf(21));
    EXPECT_EQ(office.mark(1), kCheck);
    EXPECT_EQ(office.barRow(), 1);
}

TEST(BrowseList, ChangedClientComesBackAtThePageShown) {
    BrowseOffice office(30);
    EXPECT_TRUE(office.browse("<PgDn><Down><Enter><Esc>"));
    EXPECT_EQ(office.rowName(1), nameOf(21));
    EXPECT_EQ(office.barRow(), 1);
    // Deleted with F9 on the form: gone from the page, the page the same.
    EXPECT_TRUE(office.browse("<PgDn><Enter><F9><Enter>"));
    EXPECT_EQ(office.rowName(1), nameOf(22));
    EXPECT_EQ(office.rowName(8), nameOf(29));
}

TEST(BrowseList, DeletedWithF9StaysInTheTagListAndDSkipsIt) {
    BrowseOffice office(5);
    office.addMemo(numbered(1).sortKey(), {"memo"});
    EXPECT_TRUE(office.browse("<Space><Space><Up><Enter><F9><Enter><Esc>"));
    EXPECT_EQ(office.at(3, 36, 30), nameOf(0));
    EXPECT_EQ(office.at(4, 36, 30), nameOf(1));  // deleted, still tagged
    EXPECT_FALSE(office.find(numbered(1).sortKey()));
    EXPECT_FALSE(office.findMemo(numbered(1).sortKey()));
}

TEST(BrowseList, DeleteAllTaggedSkipsAClientDeletedWithF9) {
    BrowseOffice office(5);
    EXPECT_FALSE(office.browse("<Space><Space><Up><Enter><F9><Enter><Esc>D<Enter>"));
    EXPECT_EQ(office.clientKeys(), (std::vector<std::string>{"N02 NAME", "N03 NAME", "N04 NAME"}));
    EXPECT_EQ(office.state.session.tags.count(), 0);
    EXPECT_EQ(office.s.backend.bells(), 1);  // the question only
}

TEST(BrowseList, OnlyPageChangesRepaintTheBackground) {
    BrowseOffice office(30);
    int backgrounds = 0;
    office.s.programs.registerBuiltIn("XNAME", [&](Services&) -> uint8_t {
        ++backgrounds;
        return 0;
    });
    EXPECT_TRUE(office.browse(repeat("<Down>", 25) + repeat("<Up>", 25)));
    EXPECT_EQ(backgrounds, 1);
    EXPECT_EQ(office.rowName(21), nameOf(20));
    EXPECT_EQ(office.barRow(), 1);
    backgrounds = 0;
    EXPECT_TRUE(office.browse("<PgDn><PgUp>n<F7>"));
    EXPECT_EQ(backgrounds, 5);
}

TEST(BrowseList, BlankKeyRecordsAreNeverShown) {
    BrowseOffice office;
    ClientRecord blankKey = company("Nameless Holdings");  // e.g. from an old file
    blankKey.set(client::kSortKey, "");
    office.add(blankKey);
    EXPECT_TRUE(office.browse(""));
    EXPECT_EQ(office.at(7, 28, 25), "NOW HIT ENTER TO PROCEED.");
    office.add(person("Ann Lee"));
    EXPECT_TRUE(office.browse("<Up>"));
    EXPECT_EQ(office.rowName(1), padRight("Ann Lee", 30));
    EXPECT_EQ(office.rowName(2), kBlankName);
}

// --- another session changes the file --------------------------------------

// A page is read from the file as it is: PgDn after another session changed,
// deleted and added clients shows the page as the file is then.
TEST(BrowseListInASharedOffice, APageShowsTheFileAsItIsWhenItIsRead) {
    BrowseOffice office(30);
    office.meanwhile(
        [](OtherSession& other) {
            ClientRecord moved = numbered(21);
            moved.set(client::kCity, "Moved away");
            other.rewrite(moved);
            other.remove(numbered(22).sortKey());
            EXPECT_TRUE(other.clients.write(person("Name N225").bytes).ok());
            // The agent's next key comes later than one look at the file
            // lasts (rows read ahead stand for the file only a moment).
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        },
        "<PgDn>");
    EXPECT_TRUE(office.browse(""));
    EXPECT_EQ(office.rowName(1), nameOf(21));
    EXPECT_EQ(office.at(2, 40, 10), "Moved away");
    EXPECT_EQ(office.rowName(2), padRight("Name N225", 30));
    EXPECT_EQ(office.rowName(3), nameOf(23));
    EXPECT_EQ(office.rowName(9), nameOf(29));
    EXPECT_EQ(office.rowName(10), kBlankName);
}

// ENTER opens the client of the row the bar is on, even when a file made by
// hand holds it under another key than its own SORT-KEY.
TEST(BrowseListInASharedOffice, EnterOpensTheClientTheRowShows) {
    BrowseOffice office(3);
    ClientRecord crafted = person("Crafted Client");
    crafted.set(client::kSortKey, numbered(2).sortKey());
    office.addUnderKey("AAA", crafted);
    EXPECT_TRUE(office.browse("<Enter>"));
    EXPECT_EQ(office.at(7, 32, 30), padRight("Crafted Client", 30));

    // Tagged by the key it is stored under: "D" in the tag list deletes that
    // record, and the client its SORT-KEY names stays.
    EXPECT_FALSE(office.browse("<Space><Esc>D<Enter>"));
    EXPECT_FALSE(office.stored(key("AAA")));
    EXPECT_EQ(office.clientKeys(), (std::vector<std::string>{"N00 NAME", "N01 NAME", "N02 NAME"}));
}

// "D" in the tag list skips a tagged client another session deleted after
// it was tagged, and deletes the rest with their memos.
TEST(BrowseListInASharedOffice, DeletingTheTaggedSkipsOnesAnotherUserDeleted) {
    BrowseOffice office(5);
    office.addMemo(numbered(2).sortKey(), {"memo"});
    office.meanwhile([](OtherSession& other) { other.remove(numbered(1).sortKey()); }, "D<Enter>");
    EXPECT_FALSE(office.browse("<Space><Space><Space><Esc>"));
    EXPECT_EQ(office.clientKeys(), (std::vector<std::string>{"N03 NAME", "N04 NAME"}));
    EXPECT_TRUE(office.memoKeys().empty());
}

}  // namespace
}  // namespace meridock
