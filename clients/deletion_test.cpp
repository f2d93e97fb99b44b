#include "clients/deletion.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "clients/client_office_testing.h"

namespace meridock {
namespace {

TEST(DeleteClient, RemovesTheClientAndItsMemoOnly) {
    ClientOffice office;
    office.add(person("Ann Lee"));
    office.add(person("Bo Berg"));
    office.addMemo(key("LEE ANN"), {"memo"});
    office.addMemo(key("BERG BO"), {"memo"});
    EXPECT_TRUE(deleteClient(office.state, key("LEE ANN"), person("Ann Lee")).ok());
    EXPECT_EQ(office.clientKeys(), std::vector<std::string>{"BERG BO"});
    EXPECT_EQ(office.memoKeys(), std::vector<std::string>{"BERG BO"});
}

TEST(DeleteClient, WithoutAMemoOrWithoutAClient) {
    ClientOffice office;
    office.add(person("Ann Lee"));
    office.addMemo(key("GHOST"), {"a memo whose client is not on file"});
    EXPECT_TRUE(deleteCurrentClient(office.state, key("LEE ANN")).ok());
    EXPECT_TRUE(office.clientKeys().empty());
    EXPECT_EQ(deleteCurrentClient(office.state, key("GHOST")), status::kNoRecord);  // no client: the memo stays
    EXPECT_EQ(office.memoKeys(), std::vector<std::string>{"GHOST"});
}

// The memo file refuses every delete while the trigger is there, as a disk
// that will not take the change would.
void refuseMemoDeletes(bool refuse) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("MERIMEMO.DAT", &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const char* change = refuse ? "CREATE TRIGGER refuse BEFORE DELETE ON records BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                                : "DROP TRIGGER refuse;";
    EXPECT_EQ(sqlite3_exec(db, change, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(DeleteClient, AMemoTheDiskWillNotRemoveIsSaid) {
    struct Case {
        const char* name;
        bool diskGivesWay;  // before the answer
        std::string answer;
        std::vector<std::string> memosLeft;
    };
    const Case cases[] = {
        {"ENTER tries again", true, "<Enter>", {}},
        {"ESC leaves it under the key", false, "<Esc>", {"LEE ANN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientOffice office;
        office.add(person("Ann Lee"));
        office.addMemo(key("LEE ANN"), {"memo"});
        refuseMemoDeletes(true);
        std::string said;
        office.s.backend.whenKeysRunOut = [&] {
            said = office.at(25, 18, 60);
            if (c.diskGivesWay) refuseMemoDeletes(false);
            office.type(c.answer);
        };
        EXPECT_TRUE(deleteClient(office.state, key("LEE ANN"), person("Ann Lee")).ok());
        EXPECT_EQ(said, padRight("Memo not removed. ENTER=retry. ESC=leave it.", 60));
        EXPECT_TRUE(office.clientKeys().empty());
        EXPECT_EQ(office.memoKeys(), c.memosLeft);
    }
}

}  // namespace
}  // namespace meridock
