// Two real meridock sessions in tmux on one office folder, as two agents at
// two terminals: each sees the other's clients, and a save or a delete that
// meets the other's work is put to the agent. meridock-io imports and backs
// up beside them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "office/main_state.h"
#include "office/configuration.h"
#include "services/base/fixed_text.h"
#include "services/testing.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

constexpr std::string_view kMenu = "M  E  R  I  D  O  C  K";
constexpr std::string_view kList = "CITY / CONTACT";
constexpr std::string_view kForm = "I N D I V I D U A L";
constexpr std::string_view kRecordChanged = "Record changed. Hit ENTER if OK. Else, hit ESC";
constexpr std::string_view kChangedByAnother = "Changed by another user. ENTER=save yours. ESC=see theirs.";
constexpr std::string_view kDeletedByAnother = "Deleted by another user. ENTER=add it again. ESC=leave it.";

std::string program(std::string_view name) {
    return testing::shellWord(std::string(MERIDOCK_PROGRAM_DIR) + "/" + std::string(name));
}

// An office past its first run: the configuration file is there, so that
// every session starts at the main menu.
struct SharedOffice {
    testing::OfficeFolder folder;
    SharedOffice() {
        testing::ScriptedServices s;
        MainState state{s.services};
        writeConfigFile(state.services.screen, state.config);
    }
};

// One agent's session: meridock in a tmux server of its own.
struct Agent {
    testing::TmuxSession tmux;
    Agent(const SharedOffice& office, const std::string& name) : tmux("shared-" + name) {
        tmux.start(office.folder.path(), testing::showingExitCode(program("meridock")));
    }
    ::testing::AssertionResult sees(std::string_view text) const {
        if (tmux.waitFor(std::string(text))) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << text << "\" on\n" << tmux.screen();
    }
    // From the main menu: a new individual with the name, up to the
    // question after the save.
    void addIndividual(const std::string& name) const {
        tmux.type("i");
        ASSERT_TRUE(sees(kForm));
        tmux.send("Tab");
        tmux.type(name);
        tmux.send("Escape");
    }
    // From the main menu: the browse list, and the form of the client on the
    // bar's row (the first).
    void openFirstClient() const {
        tmux.type("r");
        ASSERT_TRUE(sees(kList));
        tmux.send("Enter");
        ASSERT_TRUE(sees("F7=Memo Field"));
    }
    // On the form: the comment (the twelfth field) typed over.
    void typeComment(const std::string& comment) const {
        for (int n = 0; n < 11; ++n) tmux.send("Tab", std::chrono::milliseconds(20));
        tmux.type(comment);
    }
    void quit() const {
        tmux.type("x");
        ASSERT_TRUE(sees("exit code 0"));
    }
};

// The client with the key as it is on file now, read as meridock reads it.
std::optional<ClientRecord> onFile(std::string_view sortKey) {
    IndexedFile clients("MERIDOCK.DAT", client::kLength);
    EXPECT_TRUE(clients.openUpdate().ok()) << clients.lastReason();
    ClientRecord client;
    client.set(client::kSortKey, sortKey);
    if (!clients.read(client.bytes).ok()) return std::nullopt;
    return client;
}

std::string commentOnFile(std::string_view sortKey) {
    auto client = onFile(sortKey);
    return client ? std::string(trimRight(client->get(client::kComment))) : std::string("(not on file)");
}

TEST(SharedOfficeEndToEnd, BothReachTheMenuAndEachSeesTheOthersNewClient) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    SharedOffice office;
    Agent anna(office, "anna"), ben(office, "ben");
    ASSERT_TRUE(anna.sees(kMenu));
    ASSERT_TRUE(ben.sees(kMenu));

    anna.addIndividual("Ann Lee");
    ASSERT_TRUE(anna.sees("Hit ENTER to add another"));
    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees(kMenu));

    ben.tmux.type("r");
    ASSERT_TRUE(ben.sees(kList));
    ASSERT_TRUE(ben.sees("Ann Lee"));
    ben.tmux.send("Escape");
    ASSERT_TRUE(ben.sees(kMenu));
    anna.quit();
    ben.quit();
}

// Both open one client and change its comment; the second save meets the
// first: the first agent's version stays on file until the second chooses.
TEST(SharedOfficeEndToEnd, TheSecondOfTwoChangesToOneClientIsPutToItsAgent) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    SharedOffice office;
    Agent anna(office, "anna"), ben(office, "ben");
    ASSERT_TRUE(anna.sees(kMenu));
    anna.addIndividual("Ann Lee");
    ASSERT_TRUE(anna.sees("Hit ENTER to add another"));
    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees(kMenu));

    ASSERT_TRUE(ben.sees(kMenu));
    anna.openFirstClient();
    ben.openFirstClient();
    anna.typeComment("Anna was here");
    ben.typeComment("Ben was here");

    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees(kRecordChanged));
    anna.tmux.send("Enter");
    ASSERT_TRUE(anna.sees(kList));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Anna was here");

    ben.tmux.send("Escape");
    ASSERT_TRUE(ben.sees(kRecordChanged));
    ben.tmux.send("Enter");
    ASSERT_TRUE(ben.sees(kChangedByAnother));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Anna was here") << "nothing written before Ben chooses";

    // ESC: Anna's version on Ben's form; ESC again leaves it unchanged.
    ben.tmux.send("Escape");
    ASSERT_TRUE(ben.sees("Anna was here"));
    ben.tmux.send("Escape");
    ASSERT_TRUE(ben.sees(kList));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Anna was here");

    // Again, and this time Ben keeps his own.
    ben.tmux.send("Enter");
    ASSERT_TRUE(ben.sees("F7=Memo Field"));
    anna.tmux.send("Enter");
    ASSERT_TRUE(anna.sees("F7=Memo Field"));
    ben.typeComment("Ben was here ");
    anna.typeComment("Anna again   ");
    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees(kRecordChanged));
    anna.tmux.send("Enter");
    ASSERT_TRUE(anna.sees(kList));
    ben.tmux.send("Escape");
    ASSERT_TRUE(ben.sees(kRecordChanged));
    ben.tmux.send("Enter");
    ASSERT_TRUE(ben.sees(kChangedByAnother));
    ben.tmux.send("Enter");
    ASSERT_TRUE(ben.sees(kList));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Ben was here");
}

// One deletes the client the other is changing; the other adds it again.
// Then both add the same new client: the second is told the name is on file.
TEST(SharedOfficeEndToEnd, ADeleteUnderAnEditAndTwoAgentsAddingOneClient) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    SharedOffice office;
    Agent anna(office, "anna"), ben(office, "ben");
    ASSERT_TRUE(anna.sees(kMenu));
    anna.addIndividual("Ann Lee");
    ASSERT_TRUE(anna.sees("Hit ENTER to add another"));
    anna.tmux.send("Enter");
    ASSERT_TRUE(anna.sees(kForm));
    anna.tmux.send("Tab");
    anna.tmux.type("Zed Zorn");
    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees("Hit ENTER to add another"));
    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees(kMenu));

    ASSERT_TRUE(ben.sees(kMenu));
    ben.openFirstClient();  // Ann Lee
    ben.typeComment("Ben was here");
    anna.openFirstClient();
    anna.tmux.send("F9");
    ASSERT_TRUE(anna.sees("Hit ENTER to delete the record."));
    anna.tmux.send("Enter");
    ASSERT_TRUE(anna.sees("Zed Zorn"));
    EXPECT_FALSE(onFile("LEE ANN"));

    ben.tmux.send("Escape");
    ASSERT_TRUE(ben.sees(kRecordChanged));
    ben.tmux.send("Enter");
    ASSERT_TRUE(ben.sees(kDeletedByAnother));
    EXPECT_FALSE(onFile("LEE ANN"));
    ben.tmux.send("Enter");
    ASSERT_TRUE(ben.sees(kList));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Ben was here");

    // Both type the same new client; Anna saves first.
    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees(kMenu));
    ben.tmux.send("Escape");
    ASSERT_TRUE(ben.sees(kMenu));
    anna.tmux.type("i");
    ASSERT_TRUE(anna.sees(kForm));
    anna.tmux.send("Tab");
    anna.tmux.type("Cy Cole");
    ben.tmux.type("i");
    ASSERT_TRUE(ben.sees(kForm));
    ben.tmux.send("Tab");
    ben.tmux.type("Cy Cole");
    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees("Hit ENTER to add another"));
    ben.tmux.send("Escape");
    ASSERT_TRUE(ben.sees("Name is existing name. ENTER=retry. ESC=stop."));
    EXPECT_TRUE(onFile("COLE CY"));
}

int runInOffice(const SharedOffice& office, const std::string& command) {
    std::string line = "cd " + testing::shellWord(office.folder.path().string()) + " && " + command +
                       " >io.out 2>&1";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An import and a backup beside a session that holds the files open and
// writes before, between and after them.
TEST(SharedOfficeEndToEnd, AnImportAndABackupBesideAWritingSession) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    SharedOffice office;
    Agent anna(office, "anna");
    ASSERT_TRUE(anna.sees(kMenu));
    anna.addIndividual("Ann Lee");
    ASSERT_TRUE(anna.sees("Hit ENTER to add another"));
    anna.tmux.send("Enter");
    ASSERT_TRUE(anna.sees(kForm));

    office.folder.write("clients.csv", "NAME,CITY\r\nBo Berg,Akron\r\nCy Cole,Dayton\r\n");
    EXPECT_EQ(runInOffice(office, program("meridock-io") + " import clients.csv"), 0) << office.folder.read("io.out");

    anna.tmux.send("Tab");
    anna.tmux.type("Dee Dunn");
    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees("Hit ENTER to add another"));

    EXPECT_EQ(runInOffice(office, program("meridock-io") + " backup saved"), 0) << office.folder.read("io.out");
    EXPECT_NE(office.folder.read("io.out").find("4 clients, 0 memos and "),
              std::string::npos)
        << office.folder.read("io.out");

    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees(kMenu));
    anna.tmux.type("r");
    ASSERT_TRUE(anna.sees("Cy Cole"));
    anna.tmux.send("Escape");
    ASSERT_TRUE(anna.sees(kMenu));
    anna.quit();

    // The backup opens as an office of its own with the four clients.
    std::filesystem::current_path(office.folder.path() / "saved");
    for (std::string_view key : {"BERG BO", "COLE CY", "DUNN DEE", "LEE ANN"}) EXPECT_TRUE(onFile(key)) << key;
    std::filesystem::current_path(office.folder.path());
}

}  // namespace
}  // namespace meridock
