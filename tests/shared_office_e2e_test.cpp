// Two real meridock sessions in tmux on one office folder, as two agents at
// two terminals: each sees the other's clients, and a save or a delete that
// meets the other's work is put to the agent. meridock-io imports and backs
// up beside them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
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

// Every default, for the current directory.
const Settings kDefaults;

constexpr std::string_view kMenu = "M  E  R  I  D  O  C  K";
constexpr std::string_view kList = "CITY / CONTACT";
constexpr std::string_view kForm = "I N D I V I D U A L";
constexpr std::string_view kClientShown = "F7=Memo Field";  // a client on file, on its form
constexpr std::string_view kAddAnother = "Hit ENTER to add another";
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
        writeConfigFile(state.services.screen, state.config, kDefaults);
    }
};

// One agent's session: meridock in a tmux server of its own. Each step
// waits for the screen it leads to and says what was there instead.
struct Agent {
    testing::TmuxSession tmux;
    Agent(const SharedOffice& office, const std::string& name) : tmux("shared-" + name) {
        tmux.start(office.folder.path(), testing::showingExitCode(program("meridock")));
    }
    ::testing::AssertionResult sees(std::string_view text) const {
        if (tmux.waitFor(std::string(text))) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << text << "\" on\n" << tmux.screen();
    }
    // A key by its tmux name ("Escape", "F9"), then the text it brings up.
    ::testing::AssertionResult press(std::string_view key, std::string_view then) const {
        tmux.send(std::string(key));
        return sees(then);
    }
    // Characters typed, then the text they bring up.
    ::testing::AssertionResult type(std::string_view text, std::string_view then) const {
        tmux.type(std::string(text));
        return sees(then);
    }
    // On a new individual's form: the name (the second field) typed in.
    void typeName(std::string_view name) const {
        tmux.send("Tab");
        tmux.type(std::string(name));
    }
    // From the main menu: a new individual's form with the name typed in, not saved.
    ::testing::AssertionResult startIndividual(std::string_view name) const {
        auto onForm = type("i", kForm);
        if (onForm) typeName(name);
        return onForm;
    }
    // From the main menu: new individuals saved one after the other, then
    // back at the menu.
    ::testing::AssertionResult addIndividuals(std::initializer_list<std::string_view> names) const {
        bool first = true;
        for (std::string_view name : names) {
            auto onForm = first ? type("i", kForm) : press("Enter", kForm);
            if (!onForm) return onForm;
            typeName(name);
            if (auto saved = press("Escape", kAddAnother); !saved) return saved;
            first = false;
        }
        return press("Escape", kMenu);
    }
    // From the main menu: the browse list, and the form of the client on the
    // bar's row (the first).
    ::testing::AssertionResult openFirstClient() const {
        auto onList = type("r", kList);
        return onList ? press("Enter", kClientShown) : onList;
    }
    // On the form: the comment (the twelfth field) typed over.
    void typeComment(const std::string& comment) const {
        for (int n = 0; n < 11; ++n) tmux.send("Tab", std::chrono::milliseconds(20));
        tmux.type(comment);
    }
    // On a changed client's form: ESC, and ENTER at the question; then the
    // text the save brings up.
    ::testing::AssertionResult saveChanges(std::string_view then) const {
        auto asked = press("Escape", kRecordChanged);
        return asked ? press("Enter", then) : asked;
    }
    ::testing::AssertionResult quit() const { return type("x", "exit code 0"); }
};

// The client with the key as it is on file now, read as meridock reads it.
std::optional<ClientRecord> onFile(std::string_view sortKey) {
    IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength);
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

    ASSERT_TRUE(anna.addIndividuals({"Ann Lee"}));
    ASSERT_TRUE(ben.type("r", kList));
    ASSERT_TRUE(ben.sees("Ann Lee"));
    ASSERT_TRUE(ben.press("Escape", kMenu));
    ASSERT_TRUE(anna.quit());
    ASSERT_TRUE(ben.quit());
}

// Both open one client and change its comment; the second save meets the
// first: the first agent's version stays on file until the second chooses.
TEST(SharedOfficeEndToEnd, TheSecondOfTwoChangesToOneClientIsPutToItsAgent) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    SharedOffice office;
    Agent anna(office, "anna"), ben(office, "ben");
    ASSERT_TRUE(anna.sees(kMenu));
    ASSERT_TRUE(anna.addIndividuals({"Ann Lee"}));

    ASSERT_TRUE(ben.sees(kMenu));
    ASSERT_TRUE(anna.openFirstClient());
    ASSERT_TRUE(ben.openFirstClient());
    anna.typeComment("Anna was here");
    ben.typeComment("Ben was here");

    ASSERT_TRUE(anna.saveChanges(kList));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Anna was here");
    ASSERT_TRUE(ben.saveChanges(kChangedByAnother));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Anna was here") << "nothing written before Ben chooses";

    // ESC: Anna's version on Ben's form; ESC again leaves it unchanged.
    ASSERT_TRUE(ben.press("Escape", "Anna was here"));
    ASSERT_TRUE(ben.press("Escape", kList));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Anna was here");

    // Again, and this time Ben keeps his own.
    ASSERT_TRUE(ben.press("Enter", kClientShown));
    ASSERT_TRUE(anna.press("Enter", kClientShown));
    ben.typeComment("Ben was here ");
    anna.typeComment("Anna again   ");
    ASSERT_TRUE(anna.saveChanges(kList));
    ASSERT_TRUE(ben.saveChanges(kChangedByAnother));
    ASSERT_TRUE(ben.press("Enter", kList));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Ben was here");
}

// One deletes the client the other is changing; the other adds it again.
// Then both add the same new client: the second is told the name is on file.
TEST(SharedOfficeEndToEnd, ADeleteUnderAnEditAndTwoAgentsAddingOneClient) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    SharedOffice office;
    Agent anna(office, "anna"), ben(office, "ben");
    ASSERT_TRUE(anna.sees(kMenu));
    ASSERT_TRUE(anna.addIndividuals({"Ann Lee", "Zed Zorn"}));

    ASSERT_TRUE(ben.sees(kMenu));
    ASSERT_TRUE(ben.openFirstClient());  // Ann Lee
    ben.typeComment("Ben was here");
    ASSERT_TRUE(anna.openFirstClient());
    ASSERT_TRUE(anna.press("F9", "Hit ENTER to delete the record."));
    ASSERT_TRUE(anna.press("Enter", "Zed Zorn"));
    EXPECT_FALSE(onFile("LEE ANN"));

    ASSERT_TRUE(ben.saveChanges(kDeletedByAnother));
    EXPECT_FALSE(onFile("LEE ANN"));
    ASSERT_TRUE(ben.press("Enter", kList));
    EXPECT_EQ(commentOnFile("LEE ANN"), "Ben was here");

    // Both type the same new client; Anna saves first.
    ASSERT_TRUE(anna.press("Escape", kMenu));
    ASSERT_TRUE(ben.press("Escape", kMenu));
    ASSERT_TRUE(anna.startIndividual("Cy Cole"));
    ASSERT_TRUE(ben.startIndividual("Cy Cole"));
    ASSERT_TRUE(anna.press("Escape", kAddAnother));
    ASSERT_TRUE(ben.press("Escape", "Name is existing name. ENTER=retry. ESC=stop."));
    EXPECT_TRUE(onFile("COLE CY"));
}

struct IoRun {
    int code;
    std::string output;  // standard output and error
};

// meridock-io in the office folder, with arguments as shell words.
IoRun meridockIo(const SharedOffice& office, const std::string& arguments) {
    std::string line = "cd " + testing::shellWord(office.folder.path().string()) + " && " +
                       program("meridock-io") + " " + arguments + " >io.out 2>&1";
    int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, office.folder.read("io.out")};
}

// An import and a backup beside a session that holds the files open and
// writes before, between and after them.
TEST(SharedOfficeEndToEnd, AnImportAndABackupBesideAWritingSession) {
    if (!testing::tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    SharedOffice office;
    Agent anna(office, "anna");
    ASSERT_TRUE(anna.sees(kMenu));
    ASSERT_TRUE(anna.startIndividual("Ann Lee"));
    ASSERT_TRUE(anna.press("Escape", kAddAnother));
    ASSERT_TRUE(anna.press("Enter", kForm));

    office.folder.write("clients.csv", "NAME,CITY\r\nBo Berg,Akron\r\nCy Cole,Dayton\r\n");
    IoRun imported = meridockIo(office, "import clients.csv");
    EXPECT_EQ(imported.code, 0) << imported.output;

    anna.typeName("Dee Dunn");
    ASSERT_TRUE(anna.press("Escape", kAddAnother));

    IoRun backup = meridockIo(office, "backup saved");
    EXPECT_EQ(backup.code, 0) << backup.output;
    EXPECT_NE(backup.output.find("4 clients, 0 memos and "), std::string::npos) << backup.output;

    ASSERT_TRUE(anna.press("Escape", kMenu));
    ASSERT_TRUE(anna.type("r", "Cy Cole"));
    ASSERT_TRUE(anna.press("Escape", kMenu));
    ASSERT_TRUE(anna.quit());

    // The backup opens as an office of its own with the four clients.
    std::filesystem::current_path(office.folder.path() / "saved");
    for (std::string_view key : {"BERG BO", "COLE CY", "DUNN DEE", "LEE ANN"}) EXPECT_TRUE(onFile(key)) << key;
    std::filesystem::current_path(office.folder.path());
}

}  // namespace
}  // namespace meridock
