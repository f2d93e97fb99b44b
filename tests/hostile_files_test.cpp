// Hostile files and places: each ends with a clear message or the system's
// own behaviour, never a crash, a hang or a lost record. Every case runs in a
// child process with a time limit (tests/child_run.h).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <algorithm>
#include <string>

#include "catalog/catalog_module.h"
#include "clients/client_form.h"
#include "clients/client_screens.h"
#include "editor/editor_module.h"
#include "lister/listing.h"
#include "office/configuration.h"
#include "main/main_program.h"
#include "main/main_screens.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/testing.h"
#include "tests/child_run.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

namespace fs = std::filesystem;
using testing::runInChild;

constexpr std::string_view kIndexProblem = "THERE IS A PROBLEM WITH THE MERIDOCK INDEX FILE.";
constexpr std::string_view kTooWide = "Encountered a line wider than 80 characters.";
constexpr std::string_view kTooLong = "More than 308 lines in the file.";
constexpr std::string_view kAddAnother = "Hit ENTER to add another or hit ESC to stop.";

std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
}

std::string repeatedLine(std::string_view line, size_t bytes) {
    std::string out;
    out.reserve(bytes + line.size());
    while (out.size() < bytes) out += line;
    return out;
}

// The whole program on the scripted backend, as meridock runs it; the
// screen at the end (or when the keys ran out).
std::string runMeridock(std::string_view keys) {
    testing::ScriptedServices s(keys);
    registerMainScreens(s.programs);
    registerClientScreens(s.programs);
    registerEditor(s.programs);
    registerCatalog(s.programs);
    try {
        runMainProgram(s.services);
    } catch (const KeysExhausted&) {
    }
    return s.dump();
}

// The letter editor on a letter named in the hand-off file.
std::string editLetter(std::string_view name, const Settings& settings) {
    std::ofstream("WHATLTR.FLE", std::ios::binary) << name << "\r\n";
    testing::ScriptedServices s("", settings);
    registerEditor(s.programs);
    try {
        s.programs.callModule("QEWP");
    } catch (const KeysExhausted&) {
    }
    return s.dump();
}

TEST(HostileFiles, LettersTheEditorIsGiven) {
    struct Case {
        std::string what;
        std::function<void(const testing::OfficeFolder&)> make;
        std::string expected;  // on the screen
    };
    const Case cases[] = {
        // Shown up to the first Ctrl-Z, which ends a text file.
        {"binary", [](auto& f) { f.write("HOSTILE.LTR", randomBytes(65536, 1)); }, "HOSTILE.LTR"},
        {"binary without Ctrl-Z",
         [](auto& f) {
             std::string bytes = randomBytes(65536, 1);
             std::replace(bytes.begin(), bytes.end(), '\x1a', 'z');
             f.write("HOSTILE.LTR", bytes);
         },
         std::string(kTooWide)},
        {"NUL bytes", [](auto& f) { f.write("HOSTILE.LTR", std::string("Dear\0client,\r\nline two\0\r\n", 26)); },
         "line two"},
        {"10 MB", [](auto& f) { f.write("HOSTILE.LTR", repeatedLine(std::string(70, 'x') + "\r\n", 10 << 20)); },
         std::string(kTooLong)},
        {"10 MB on one line", [](auto& f) { f.write("HOSTILE.LTR", std::string(10 << 20, 'y')); },
         std::string(kTooWide)},
        {"invalid UTF-8", [](auto& f) { f.write("HOSTILE.LTR", "Caf\xc3 \xff\xfe ok\r\n\xe2\x82\r\n"); }, " ok"},
        {"a directory", [](auto& f) { fs::create_directory(f.path() / "HOSTILE.LTR"); }, "HOSTILE.LTR"},
        {"gone after the listing", [](auto&) {}, "HOSTILE.LTR"},  // a new letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::OfficeFolder folder;
        const Settings settings = Settings::parse("C=" + folder.path().string());
        c.make(folder);
        auto run = runInChild([&] { return editLetter("HOSTILE.LTR", settings); });
        EXPECT_TRUE(run.ok()) << run.describe();
        EXPECT_NE(run.result.find(c.expected), std::string::npos) << run.result;
    }
}

TEST(HostileFiles, ConfigurationFilesAtStartUp) {
    struct Case {
        std::string what;
        std::string content;
    };
    const Case cases[] = {
        {"binary", randomBytes(20000, 2)},
        {"one line of 1 MB", std::string(1 << 20, 'c')},
        {"NUL bytes and no line ends", std::string(5000, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::OfficeFolder folder;
        folder.write("MERIDOCK.CFG", c.content);
        // Not a first run: the menu, then out with X.
        auto run = runInChild([] { return runMeridock("X"); });
        EXPECT_TRUE(run.ok()) << run.describe();
        EXPECT_NE(run.result.find("PROVIDED BY"), std::string::npos) << run.result;
        EXPECT_EQ(folder.read("MERIDOCK.CFG"), c.content);  // read, never rewritten
    }
}

TEST(HostileFiles, DirectoriesWhereFilesBelong) {
    struct Case {
        std::string name;
        std::string keys;
        std::string expected;
    };
    const Case cases[] = {
        {"MERIDOCK.DAT", "<Enter>", std::string(kIndexProblem)},
        // The memos are part of the office: without them it does not open.
        {"MERIMEMO.DAT", "<Enter>", std::string(kIndexProblem)},
        // Taken as a first run: the notice comes up.
        {"MERIDOCK.CFG", "", "Please Read This!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::OfficeFolder folder;
        if (c.name != "MERIDOCK.CFG") {
            testing::ScriptedServices s;
            MainState state{s.services};
            writeConfigFile(state.services.screen, state.config, kDefaults);
        }
        fs::create_directory(folder.path() / c.name);
        auto run = runInChild([&] { return runMeridock(c.keys); });
        EXPECT_TRUE(run.ok()) << run.describe();
        EXPECT_NE(run.result.find(c.expected), std::string::npos) << run.result;
        EXPECT_TRUE(fs::is_directory(folder.path() / c.name));
    }
}

TEST(HostileFiles, ACatalogFileCutShort) {
    for (size_t length : {size_t{0}, size_t{1}, size_t{1513}, size_t{1514 * 40 + 700}}) {
        SCOPED_TRACE(length);
        testing::OfficeFolder folder;
        std::ifstream in(MERIDOCK_SOURCE_DIR "/data/LETTER.INF", std::ios::binary);
        std::string catalog{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GT(catalog.size(), length);
        folder.write("LETTER.INF", catalog.substr(0, length));
        auto run = runInChild([] {
            testing::ScriptedServices s("<Down><Enter>");
            registerCatalog(s.programs);
            try {
                s.programs.callModule("RN");
            } catch (const KeysExhausted&) {
            }
            return s.dump();
        });
        EXPECT_TRUE(run.ok()) << run.describe();
        EXPECT_NE(run.result.find("LTR #"), std::string::npos) << run.result;
    }
}

// A name listed that is gone (or dangles) when its details are read.
TEST(HostileFiles, AnEntryThatVanishesIsNotListed) {
    testing::OfficeFolder folder;
    folder.write("KEPT.LTR", "Dear client,\r\n");
    fs::create_symlink(folder.path() / "GONE.LTR", folder.path() / "LINK.LTR");
    auto entries = findEntries(folder.path(), "*.*");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "KEPT.LTR");
}

// The office folder may not be written (another user's, or a read-only
// disk): the records still show, and a new one is refused with its status.
TEST(HostileFiles, AReadOnlyOfficeFolder) {
    testing::OfficeFolder folder;
    {
        testing::ScriptedServices s;
        MainState state{s.services};
        writeConfigFile(state.services.screen, state.config, kDefaults);
        IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength), memos("MERIMEMO.DAT", kDefaults, memo::kLength);
        ASSERT_TRUE(clients.openUpdate().ok());
        ASSERT_TRUE(memos.openUpdate().ok());
        ClientRecord r;
        r.set(client::kSortKey, "SMITH JOHN");
        r.set(client::kName, "John Smith");
        ASSERT_TRUE(clients.write(r.bytes).ok());
    }
    const std::string before = folder.read("MERIDOCK.DAT");
    auto run = runInChild([] {
        // Root may write anywhere: the program runs as nobody here.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("no nobody");
        return runMeridock("I<Tab>Ann Lee<Esc>");
    });
    ASSERT_TRUE(run.ok()) << run.describe();
    if (run.result == "no nobody") GTEST_SKIP() << "cannot run as another user here";
    EXPECT_NE(run.result.find("Record not saved (file status 90). ENTER=retry. ESC=stop."), std::string::npos)
        << run.result;
    EXPECT_EQ(folder.read("MERIDOCK.DAT"), before);
}

// A disk that fills up while clients are added: each client the form
// acknowledged is on file, the one that did not fit is refused with its
// status, and freeing space lets the next one in.
TEST(HostileFiles, AFullDisk) {
    testing::OfficeFolder folder;
    fs::path disk = folder.path() / "disk";
    fs::create_directory(disk);
    // Room for the files and their shared-memory side files, then a few clients.
    if (mount("meridock-full", disk.c_str(), "tmpfs", 0, "size=224k") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root and mount rights)";
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    fs::current_path(disk);
    std::ofstream(disk / "FILLER", std::ios::binary) << std::string(40000, 'f');

    auto run = runInChild([] {
        testing::ScriptedServices s;
        registerClientScreens(s.programs);
        MainState state{s.services};
        if (!state.files.open().ok()) return std::string("not opened");
        int acknowledged = 0;
        for (int n = 0; n < 5000; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "Pat Client%04d", n);
            s.backend.type(std::string("<Tab>") + name + "<Esc>");
            try {
                addClients(state, ClientKind::Individual);
            } catch (const KeysExhausted&) {
            }
            if (s.line(25).find(kAddAnother) == std::string::npos) break;
            ++acknowledged;
        }
        return std::to_string(acknowledged) + "\n" + s.line(25);
    }, std::chrono::seconds(60));
    ASSERT_TRUE(run.ok()) << run.describe();
    size_t newline = run.result.find('\n');
    ASSERT_NE(newline, std::string::npos) << run.result;
    int acknowledged = std::stoi(run.result.substr(0, newline));
    EXPECT_GT(acknowledged, 10);
    EXPECT_LT(acknowledged, 5000) << "the disk never filled";
    EXPECT_NE(run.result.find("Record not saved (file status 9"), std::string::npos) << run.result;

    IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength);
    ASSERT_TRUE(clients.openUpdate().ok()) << clients.lastStatus().text();
    std::string record(client::kLength, ' ');
    int found = 0;
    while (clients.readNext(record).ok()) ++found;
    EXPECT_EQ(found, acknowledged);
    // With room again, a client goes in.
    fs::remove(disk / "FILLER");
    ClientRecord r;
    r.set(client::kSortKey, "ZED ZORN");
    EXPECT_TRUE(clients.write(r.bytes).ok()) << clients.lastStatus().text();
    EXPECT_TRUE(clients.close().ok());
    fs::current_path(folder.path());
}

}  // namespace
}  // namespace meridock
