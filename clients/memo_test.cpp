#include "clients/memo.h"

#include <gtest/gtest.h>

#include "clients/client_office_testing.h"
#include "clients/other_sessions.h"

namespace meridock {
namespace {

const std::string kSmith = key("SMITH JOHN");

TEST(Memo, WindowFrameMessageAndLines) {
    ClientOffice office;
    office.addMemo(kSmith, {"Call in May"});
    EXPECT_TRUE(runFlow([&] { editMemo(office.state, kSmith); }));
    EXPECT_EQ(office.at(5, 9, 64), "\xc9" + std::string(62, '\xcd') + "\xbb");
    EXPECT_EQ(office.at(6, 9, 1), "\xba");
    EXPECT_EQ(office.at(13, 72, 1), "\xba");
    EXPECT_EQ(office.at(14, 9, 64), "\xc8" + std::string(62, '\xcd') + "\xbc");
    EXPECT_EQ(office.at(15, 9, 64),
              "         Key or alter your memo. Hit ESC when finished.         ");
    EXPECT_EQ(office.s.attribute(5, 9), 0x1F);
    EXPECT_EQ(office.s.attribute(15, 9), 0x0E);
    EXPECT_EQ(office.at(6, 11, 60), padRight("Call in May", 60));
    EXPECT_EQ(office.s.attribute(6, 11), 0x4F);
    EXPECT_EQ(office.s.attribute(13, 70), 0x4F);
}

TEST(Memo, OpenAndCloseWithoutTypingWritesNothing) {
    ClientOffice office("<Esc>");
    EXPECT_FALSE(runFlow([&] { editMemo(office.state, kSmith); }));
    EXPECT_TRUE(office.memoKeys().empty());
}

TEST(Memo, TypedLinesMakeANewMemoUnderTheKey) {
    ClientOffice office("Call in May<Tab>Two children<Esc>");
    EXPECT_FALSE(runFlow([&] { editMemo(office.state, kSmith); }));
    auto memo = office.findMemo(kSmith);
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->get(memo::line(1)), padRight("Call in May", 60));
    EXPECT_EQ(memo->get(memo::line(2)), padRight("Two children", 60));
    EXPECT_EQ(memo->get(memo::line(3)), std::string(60, ' '));
}

TEST(Memo, TypingAndBlankingAgainWritesNothing) {
    ClientOffice office("abc<Left><Left><Left>   <Esc>");
    EXPECT_FALSE(runFlow([&] { editMemo(office.state, kSmith); }));
    EXPECT_TRUE(office.memoKeys().empty());
}

TEST(Memo, ChangedLinesRewriteTheMemo) {
    ClientOffice office("<Tab>Six<Esc>");
    office.addMemo(kSmith, {"Call in May", "Two children"});
    EXPECT_FALSE(runFlow([&] { editMemo(office.state, kSmith); }));
    auto memo = office.findMemo(kSmith);
    EXPECT_EQ(memo->get(memo::line(1)), padRight("Call in May", 60));
    EXPECT_EQ(memo->get(memo::line(2)), padRight("Six children", 60));
}

TEST(Memo, BlankingEveryLineRewritesABlankMemo) {
    ClientOffice office(std::string(11, ' ') + "<Tab>" + std::string(12, ' ') + "<Esc>");
    office.addMemo(kSmith, {"Call in May", "Two children"});
    EXPECT_FALSE(runFlow([&] { editMemo(office.state, kSmith); }));
    auto memo = office.findMemo(kSmith);
    ASSERT_TRUE(memo);  // kept, with eight blank lines
    EXPECT_EQ(memo->get(memo::kSortKey), kSmith);
    EXPECT_EQ(memo->bytes.substr(20), std::string(480, ' '));
}

TEST(Memo, EnterKeepsTheWindowAndTheTypedLines) {
    ClientOffice office("Call in May<Enter><Enter>");
    EXPECT_TRUE(runFlow([&] { editMemo(office.state, kSmith); }));
    EXPECT_EQ(office.at(6, 11, 11), "Call in May");
    EXPECT_EQ(office.at(15, 18, 23), "Key or alter your memo.");
    EXPECT_TRUE(office.memoKeys().empty());  // nothing written before ESC
}

TEST(Memo, MovesWithItsClient) {
    ClientOffice office;
    office.addMemo(kSmith, {"Call in May"});
    office.addMemo(key("JONES JOHN"), {"left behind by a deleted client"});
    moveMemo(office.state, kSmith, key("JONES JOHN"));
    EXPECT_EQ(office.memoKeys(), std::vector<std::string>{"JONES JOHN"});
    EXPECT_EQ(office.findMemo(key("JONES JOHN"))->get(memo::line(1)), padRight("Call in May", 60));

    moveMemo(office.state, key("NOBODY"), key("SOMEONE"));  // no memo: nothing happens
    EXPECT_EQ(office.memoKeys(), std::vector<std::string>{"JONES JOHN"});

    moveMemo(office.state, key("NOBODY"), key("JONES JOHN"));  // no memo to bring: the stray goes
    EXPECT_TRUE(office.memoKeys().empty());
}

// Another session saves (or adds, or deletes) the memo while this window is
// open: ESC writes nothing and asks; ENTER saves this memo over the other,
// ESC shows the other in the window; a deleted memo is added again (ENTER)
// or left deleted (ESC).
TEST(MemoInASharedOffice, AMemoAnotherUserSavedMeanwhileIsPutToTheAgent) {
    struct Case {
        const char* name;
        bool hadMemo;
        void (*meanwhile)(OtherSession&);
        std::string_view question;
        const char* answer;
        std::optional<std::string_view> onFile;  // line 1 of the memo filed in the end
        std::string_view inWindow;               // line 1 when the window is shown again
    };
    auto theirs = [](OtherSession& other) { other.rewriteMemo(key("SMITH JOHN"), "Theirs"); };
    auto deleted = [](OtherSession& other) {
        EXPECT_TRUE(other.memos.deleteRecord(padRight("SMITH JOHN", memo::kLength)).ok());
    };
    const Case cases[] = {
        {"changed, asked", true, theirs, other_session::kMemoChanged, "", "Theirs", ""},
        {"changed, ENTER", true, theirs, other_session::kMemoChanged, "<Enter>", "Mine", ""},
        {"changed, ESC", true, theirs, other_session::kMemoChanged, "<Esc>", "Theirs", "Theirs"},
        {"added, ENTER", false, theirs, other_session::kMemoChanged, "<Enter>", "Mine", ""},
        {"deleted, ENTER", true, deleted, other_session::kMemoDeleted, "<Enter>", "Mine", ""},
        {"deleted, ESC", true, deleted, other_session::kMemoDeleted, "<Esc>", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientOffice office;
        if (c.hadMemo) office.addMemo(kSmith, {"As read"});
        office.meanwhile(c.meanwhile, std::string("<Esc>") + c.answer);
        office.type("Mine       ");
        bool waiting = runFlow([&] { editMemo(office.state, kSmith); });
        EXPECT_EQ(waiting, std::string_view(c.answer).empty() || !c.inWindow.empty());
        if (std::string_view(c.answer).empty()) {
            EXPECT_EQ(office.at(25, 18, 60), padRight(c.question, 60));
        }
        if (!c.inWindow.empty()) {
            EXPECT_EQ(office.at(6, 11, 60), padRight(c.inWindow, 60));
        }
        auto memo = office.findMemo(kSmith);
        ASSERT_EQ(memo.has_value(), c.onFile.has_value());
        if (memo) {
            EXPECT_EQ(memo->get(memo::line(1)), padRight(*c.onFile, 60));
        }
    }
}

}  // namespace
}  // namespace meridock
