// Whole runs of the main program: start-up, the main menu and the ending.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "io/import_log.h"
#include "office/configuration.h"
#include "main/main_flow_test_support.h"
#include "services/base/cp437.h"
#include "services/base/fixed_text.h"
#include "services/base/settings.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::clientRecord;
using testing::keysOf;
using testing::MainProgramRun;
using testing::memoRecord;

std::vector<std::string> fileLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find("\r\n", from);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// A configuration line as the file holds it: UTF-8, no trailing spaces.
std::string onDisk(std::string_view line) { return cp437ToUtf8(trimRight(line)); }

std::vector<std::string> defaultFileLines() {
    std::vector<std::string> lines;
    for (const std::string& line : defaultConfigLines()) lines.push_back(onDisk(line));
    return lines;
}

bool contains(const std::string& line, std::string_view text) {
    return line.find(text) != std::string::npos;
}

// The first run, key by key: each stage's screen, and at the end the
// configuration file with its 14 default lines and the main menu.
TEST(FirstRun, NoticeAdvisoryConfigurationAndMenu) {
    struct Stage {
        const char* keys;
        int line;
        const char* shows;
    };
    const Stage stages[] = {
        {"", 3, "Please Read This!"},
        {"<Esc>", 2, "A  D  V  I  S  O  R  Y"},
        {"<Esc><Enter>", 18, "Make your changes and hit ESC when finished."},
        {"<Esc><Enter><Esc>", 3, "M  E  R  I  D  O  C  K"},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.keys);
        MainProgramRun run(stage.keys);
        run.run();
        EXPECT_TRUE(run.keysRanOut);
        EXPECT_TRUE(contains(run.s.line(stage.line), stage.shows)) << run.s.dump();
        EXPECT_EQ(run.office.exists("MERIDOCK.CFG"),
                  std::string(stage.keys) == "<Esc><Enter><Esc>");
    }
    MainProgramRun run("<Esc><Enter><Esc>");
    run.run();
    EXPECT_EQ(fileLines(run.office.read("MERIDOCK.CFG")), defaultFileLines());
    EXPECT_TRUE(run.office.exists("MERIDOCK.DAT"));
    EXPECT_TRUE(run.office.exists("MERIMEMO.DAT"));
}

TEST(FirstRun, ReadMeOnEnterThenAdvisory) {
    MainProgramRun run("<Enter>");
    run.office.write("A-READ.1ST", "Welcome to the office.\r\n");
    run.run();
    EXPECT_EQ(run.s.line(1), std::string(80, '\xCD'));
    EXPECT_EQ(trimRight(run.s.line(2)), "Welcome to the office.");

    MainProgramRun back("<Enter><Esc>");
    back.office.write("A-READ.1ST", "Welcome to the office.\r\n");
    back.run();
    EXPECT_TRUE(contains(back.s.line(2), "A  D  V  I  S  O  R  Y")) << back.s.dump();
}

TEST(FirstRun, EnterWithoutReadMeGoesToAdvisory) {
    MainProgramRun run("<Enter>");
    run.run();
    EXPECT_TRUE(contains(run.s.line(2), "A  D  V  I  S  O  R  Y")) << run.s.dump();
}

std::string numberedLines(int count) {
    std::string text;
    for (int n = 1; n <= count; ++n) {
        std::ostringstream line;
        line << "LINE " << n << " OF THE FILE";
        text += line.str() + "\r\n";
    }
    return text;
}

// A file of 20 lines: the first 14 are the configuration, the rest is never
// read and is gone after the next save.
TEST(ConfigurationLoading, TwentyLinesLoadsFourteen) {
    MainProgramRun run("a<Esc>x");
    run.office.write("MERIDOCK.CFG", numberedLines(20));
    run.run();
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> saved = fileLines(run.office.read("MERIDOCK.CFG"));
    ASSERT_EQ(saved.size(), 14u);
    EXPECT_EQ(saved[0], "LINE 1 OF THE FILE");
    EXPECT_EQ(saved[13], "LINE 14 OF THE FILE");
}

TEST(ConfigurationLoading, ThreeLinesKeepTheOtherDefaults) {
    MainProgramRun run("a");
    run.office.write("MERIDOCK.CFG", numberedLines(3));
    run.run();
    // The configuration screen shows configuration line k on screen line k + 1.
    EXPECT_EQ(trimRight(run.s.line(4)), "LINE 3 OF THE FILE");
    EXPECT_EQ(run.s.line(5), defaultConfigLines()[3]);

    MainProgramRun save("a<Esc>x");
    save.office.write("MERIDOCK.CFG", numberedLines(3));
    save.run();
    std::vector<std::string> expected = defaultFileLines();
    expected[0] = "LINE 1 OF THE FILE";
    expected[1] = "LINE 2 OF THE FILE";
    expected[2] = "LINE 3 OF THE FILE";
    EXPECT_EQ(fileLines(save.office.read("MERIDOCK.CFG")), expected);
}

TEST(ConfigurationLoading, ExistingFileGoesStraightToTheMenu) {
    MainProgramRun run("");
    run.configured();
    run.run();
    EXPECT_TRUE(run.showsMainMenu()) << run.s.dump();
    EXPECT_EQ(run.menuPaints, 1);
}

// Each menu letter acts the same in capitals and small letters.
TEST(MainMenu, SmallLettersActLikeCapitals) {
    struct Case {
        const char* keys;
        int line;
        const char* shows;  // on the screen when the keys have run out
    };
    const Case cases[] = {
        {"a", 18, "Make your changes and hit ESC when finished."},
        {"A", 18, "Make your changes and hit ESC when finished."},
        {"w", 24, "Key letter filename."},
        {"W", 24, "Key letter filename."},
        {"<A-F10>", 4, "Give name of program to run and hit ENTER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MainProgramRun run(c.keys);
        run.configured();
        run.run();
        EXPECT_TRUE(contains(run.s.line(c.line), c.shows)) << run.s.dump();
    }
    for (const char* keys : {"sx", "Sx"}) {
        MainProgramRun run(keys);
        run.configured();
        int calls = 0;
        run.module("RN", [&calls](Services&) { return ++calls, 0; });
        run.run();
        EXPECT_EQ(calls, 1) << keys;
        EXPECT_EQ(run.exitCode, 0) << keys;
    }
    for (const char* keys : {"x", "X"}) {
        MainProgramRun run(keys);
        run.configured();
        run.run();
        EXPECT_FALSE(run.keysRanOut) << keys;
        EXPECT_EQ(run.exitCode, 0) << keys;
    }
}

// Keys outside the dispatch table change nothing and do not repaint the menu.
TEST(MainMenu, OtherKeysAreIgnoredWithoutRepaint) {
    MainProgramRun run("<Enter><Esc>qZ1 <F1><Down><PgDn><A-F9><A-x><Tab>");
    run.configured();
    int calls = 0;
    run.module("RN", [&calls](Services&) { return ++calls, 0; });
    run.module("QEWP", [&calls](Services&) { return ++calls, 0; });
    run.run();
    EXPECT_TRUE(run.keysRanOut);
    EXPECT_EQ(run.menuPaints, 1);
    EXPECT_EQ(run.listings, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(run.showsMainMenu()) << run.s.dump();
    EXPECT_EQ(run.s.screen.model().cursor, (Position{25, 80}));

    MainProgramRun thenExit("<Enter>q<F1>x");
    thenExit.configured();
    thenExit.run();
    EXPECT_FALSE(thenExit.keysRanOut);
    EXPECT_EQ(thenExit.menuPaints, 1);
}

// The exit code is the return code of the last module called.
TEST(MainMenu, ExitCodeIsTheLastModuleResult) {
    struct Case {
        const char* keys;
        int expected;
    };
    const Case cases[] = {
        {"x", 0},
        {"Sx", 7},
        {"Wletter.ltr<Enter>x", 3},
        {"SWletter.ltr<Enter>x", 3},
        {"Wletter.ltr<Enter>Sx", 7},
        {"W<Esc>x", 0},  // no call, no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MainProgramRun run(c.keys);
        run.configured();
        run.module("RN", [](Services&) { return 7; });
        run.module("QEWP", [](Services&) { return 3; });
        run.run();
        EXPECT_FALSE(run.keysRanOut);
        EXPECT_EQ(run.exitCode, c.expected);
    }
    MainProgramRun negative("Sx");
    negative.configured();
    negative.module("RN", [](Services&) { return -2; });
    negative.run();
    EXPECT_EQ(negative.exitCode, -2);
}

// "S": the screen is cleared, the data files are closed around the call, the
// module starts afresh on every call and the menu comes back.
TEST(MainMenu, CatalogCallClosesFilesAndStartsFresh) {
    MainProgramRun run("SS");
    run.configured();
    int built = 0;
    std::vector<bool> filesFree, screenClear;
    run.s.programs.registerModule("RN", [&] {
        ++built;
        return std::make_unique<testing::ProbeModule>([&](Services& services) {
            filesFree.push_back(testing::dataFilesFree());
            screenClear.push_back(isBlank(services.screen.lineText(3)));
            return 0;
        });
    });
    bool filesHeldAtMenu = true;
    run.s.programs.registerBuiltIn("OPENING", [&](Services& services) -> uint8_t {
        if (run.menuPaints++ > 0) filesHeldAtMenu = filesHeldAtMenu && !testing::dataFilesFree();
        paintMainMenu(services.screen);
        return 0;
    });
    run.run();
    EXPECT_EQ(built, 2);
    EXPECT_EQ(filesFree, (std::vector<bool>{true, true}));
    EXPECT_EQ(screenClear, (std::vector<bool>{true, true}));
    EXPECT_EQ(run.menuPaints, 3);
    EXPECT_TRUE(filesHeldAtMenu);
    EXPECT_TRUE(run.showsMainMenu());
}

void writeClients(const std::vector<ClientRecord>& clients, const std::vector<MemoRecord>& memos) {
    IndexedFile clientFile("MERIDOCK.DAT", kDefaults, client::kLength);
    IndexedFile memoFile("MERIMEMO.DAT", kDefaults, memo::kLength);
    ASSERT_TRUE(clientFile.openUpdate().ok());
    ASSERT_TRUE(memoFile.openUpdate().ok());
    for (const ClientRecord& c : clients) ASSERT_TRUE(clientFile.write(c.bytes).ok());
    for (const MemoRecord& m : memos) ASSERT_TRUE(memoFile.write(m.bytes).ok());
    ASSERT_TRUE(clientFile.close().ok());
    ASSERT_TRUE(memoFile.close().ok());
}

// A first client with a blank NAME goes at start-up, with its memo; a
// blank-name client elsewhere in the file stays.
TEST(StartUp, BlankNameFirstClientIsRemovedWithItsMemo) {
    MainProgramRun run("x");
    run.configured();
    writeClients({clientRecord("AAA", ""), clientRecord("MILLER ANN", "Ann Miller"),
                  clientRecord("ZED", "")},
                 {memoRecord("AAA", "left over"), memoRecord("MILLER ANN", "call in May"),
                  memoRecord("ZED", "keep me")});
    run.run();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(keysOf("MERIDOCK.DAT", client::kLength),
              (std::vector<std::string>{"MILLER ANN", "ZED"}));
    EXPECT_EQ(keysOf("MERIMEMO.DAT", memo::kLength),
              (std::vector<std::string>{"MILLER ANN", "ZED"}));
}

TEST(StartUp, NamedFirstClientStays) {
    MainProgramRun run("x");
    run.configured();
    writeClients({clientRecord("ADAMS BO", "Bo Adams"), clientRecord("ZED", "")},
                 {memoRecord("ADAMS BO", "memo")});
    run.run();
    EXPECT_EQ(keysOf("MERIDOCK.DAT", client::kLength),
              (std::vector<std::string>{"ADAMS BO", "ZED"}));
    EXPECT_EQ(keysOf("MERIMEMO.DAT", memo::kLength), (std::vector<std::string>{"ADAMS BO"}));
}

// "A" comes back through the opening step without opening the files again:
// a blank-name first client that appeared meanwhile is not tidied away.
TEST(StartUp, ConfigurationFromTheMenuDoesNotReopen) {
    MainProgramRun run("Sa<Esc>x");
    run.configured();
    run.module("RN", [](Services&) {
        writeClients({clientRecord("AAA", "")}, {});
        return 0;
    });
    run.run();
    EXPECT_FALSE(run.keysRanOut);
    EXPECT_EQ(keysOf("MERIDOCK.DAT", client::kLength), (std::vector<std::string>{"AAA"}));
    EXPECT_EQ(run.menuPaints, 3);
}

// An import cut off between its two files (the client added, its memo not
// yet): meridock takes it back from the import's log before it opens the
// files and tells the agent, so no client is left without its memo.
TEST(StartUp, AnImportCutOffIsTakenBackAndTheAgentIsTold) {
    MainProgramRun run("");
    run.configured();
    writeClients({clientRecord("MILLER ANN", "Ann Miller")}, {memoRecord("MILLER ANN", "call in May")});
    const std::string clients = run.office.read("MERIDOCK.DAT"), memos = run.office.read("MERIMEMO.DAT");
    ClientRecord bob = clientRecord("RAY BOB", "Bob Ray");
    MemoRecord bobsMemo = memoRecord("RAY BOB", "imported");
    {
        ImportLogWriter log;
        std::string error;
        ASSERT_TRUE(log.create("contacts.csv", error)) << error;
        ASSERT_TRUE(log.append({{LoggedChange::Kind::AddClient, "RAY BOB             ", {}, recordSum(bob.bytes)},
                                {LoggedChange::Kind::AddMemo, "RAY BOB             ", {}, recordSum(bobsMemo.bytes)}}));
        IndexedFile clientFile("MERIDOCK.DAT", kDefaults, client::kLength);
        ASSERT_TRUE(clientFile.openUpdate().ok());
        ASSERT_TRUE(clientFile.write(bob.bytes).ok());
    }
    run.run();
    EXPECT_TRUE(run.keysRanOut);  // at the message's key wait
    EXPECT_EQ(trimRight(run.s.line(25)), std::string(17, ' ') + "An import was cut off; it has been taken back. Hit ENTER.");
    EXPECT_EQ(run.menuPaints, 0);
    EXPECT_EQ(keysOf("MERIDOCK.DAT", client::kLength), std::vector<std::string>{"MILLER ANN"});
    EXPECT_EQ(keysOf("MERIMEMO.DAT", memo::kLength), std::vector<std::string>{"MILLER ANN"});
    EXPECT_NE(run.office.read("IMPORTS/IMPORT0001.LOG").find("\ntaken back\n"), std::string::npos);

    // The next start finds nothing to take back and goes to the menu.
    MainProgramRun again("x");
    std::filesystem::copy(run.office.path(), again.office.path(), std::filesystem::copy_options::recursive |
                                                                      std::filesystem::copy_options::overwrite_existing);
    again.run();
    EXPECT_FALSE(again.keysRanOut);
    EXPECT_EQ(again.menuPaints, 1);
}

// A client file that is not ours: the index-problem screen, then the end with
// exit code 0, the file left as it was.
TEST(StartUp, DamagedClientFileShowsTheIndexProblem) {
    MainProgramRun run("<Enter>");
    run.configured();
    const std::string garbage = "This is not a client file at all, just some words.\n";
    run.office.write("MERIDOCK.DAT", garbage);
    run.run();
    EXPECT_FALSE(run.keysRanOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.menuPaints, 0);
    const ScreenModel& model = run.s.screen.model();
    EXPECT_EQ(run.s.line(5).substr(15, 48), "THERE IS A PROBLEM WITH THE MERIDOCK INDEX FILE.");
    EXPECT_EQ(run.s.line(7).substr(15, 50), "WHEN YOU END THIS PROGRAM, RUN THE SPECIAL PROGRAM");
    EXPECT_EQ(run.s.line(9).substr(15, 48), "CALLED: \"MENDFILE\"..............................");
    EXPECT_EQ(run.s.line(11).substr(24, 29), "NOW HIT ENTER OR ESC TO QUIT.");
    EXPECT_EQ(model.at(9, 25).attribute, 0x1F);  // MENDFILE bright white on blue
    EXPECT_EQ(model.at(9, 16).attribute, 0x0F);
    EXPECT_EQ(run.office.read("MERIDOCK.DAT"), garbage);

    MainProgramRun esc("<Esc>");
    esc.configured();
    esc.office.write("MERIDOCK.DAT", garbage);
    esc.run();
    EXPECT_FALSE(esc.keysRanOut);
    EXPECT_EQ(esc.exitCode, 0);
}

// An office on a database server that cannot be reached: a screen that names
// the server (never its password) and gives the server's reason, instead of
// sending the agent to mendfile; ENTER or ESC ends the run, and nothing is
// made in the office folder.
TEST(StartUp, UnreachableServerShowsTheServerAndItsReason) {
    MainProgramRun run("<Enter>");
    run.configured();
    run.office.write("SCRNCTRL", "DATABASE=host=/nonexistent/meridock-server dbname=agency password=secret\n");
    run.s.settings = Settings::load(".");
    run.run();
    EXPECT_FALSE(run.keysRanOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.menuPaints, 0);
    std::string screen = run.s.dump();
    EXPECT_TRUE(contains(run.s.line(4), "THE CLIENT FILE IS ON A DATABASE SERVER THAT CANNOT BE USED NOW."))
        << screen;
    EXPECT_TRUE(contains(run.s.line(7), "dbname=agency host=/nonexistent/meridock-server")) << screen;
    EXPECT_TRUE(contains(screen, "/nonexistent/meridock-server/.s.PGSQL.5432")) << screen;  // libpq's reason
    EXPECT_TRUE(contains(run.s.line(18), "NOW HIT ENTER OR ESC TO QUIT.")) << screen;
    EXPECT_FALSE(contains(screen, "secret")) << screen;
    EXPECT_FALSE(contains(screen, "MENDFILE")) << screen;
    EXPECT_FALSE(run.office.exists("MERIDOCK.DAT"));
}

// "X": the closing notice and the maker's double-line box on a white-on-black
// screen, the cursor below the box.
TEST(Ending, ClosingBox) {
    MainProgramRun run("x");
    run.configured();
    run.run();
    const ScreenModel& model = run.s.screen.model();
    EXPECT_EQ(run.s.line(1), std::string(80, ' '));
    EXPECT_EQ(trimRight(run.s.line(2)), std::string(24, ' ') + "   \"MERIDOCK\" PROVIDED BY:");
    EXPECT_EQ(trimRight(run.s.line(3)),
              std::string(24, ' ') + '\xC9' + std::string(28, '\xCD') + '\xBB');
    for (int line = 4; line <= 7; ++line) {
        const std::string text = run.s.line(line);
        EXPECT_EQ(text.substr(24, 4), "\xBA   ");
        EXPECT_FALSE(isBlank(text.substr(28, 25))) << line;
        EXPECT_EQ(text[53], '\xBA');
        EXPECT_TRUE(isBlank(text.substr(54))) << line;
    }
    EXPECT_EQ(trimRight(run.s.line(8)),
              std::string(24, ' ') + '\xC8' + std::string(28, '\xCD') + '\xBC');
    for (int line = 9; line <= 25; ++line) EXPECT_TRUE(isBlank(run.s.line(line))) << line;
    for (int column = 25; column <= 54; ++column) EXPECT_EQ(model.at(3, column).attribute, 0x0F);
    EXPECT_EQ(model.at(12, 1).attribute, 0x07);
    EXPECT_EQ(model.at(25, 80).attribute, 0x07);
    EXPECT_EQ(model.cursor.line, 9);
}

// --- files under repair ------------------------------------------------------

// A repair (mendfile) holds the client file while the program starts: the
// agent is told so, not sent to run the repair, and starts once it is over.
TEST(StartUpDuringARepair, TheAgentIsToldAndStartsWhenTheRepairIsOver) {
    for (bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "ENTER after the repair" : "ESC");
        MainProgramRun run(waits ? "" : "<Esc>");
        run.configured();
        writeClients({clientRecord("MILLER ANN", "Ann Miller")}, {});
        auto repair = std::make_unique<RepairHold>(resolveFileName("MERIDOCK.DAT", kDefaults));
        ASSERT_TRUE(repair->held());
        std::string shown;
        run.s.backend.whenKeysRunOut = [&] {
            shown = run.s.line(5).substr(15, 46);
            repair.reset();
            run.s.backend.type("<Enter>x");
        };
        run.run();
        EXPECT_FALSE(run.keysRanOut);
        EXPECT_EQ(run.exitCode, 0);
        if (waits) {
            EXPECT_EQ(shown, "THE MERIDOCK INDEX FILE IS BEING REPAIRED NOW.");
            EXPECT_EQ(run.menuPaints, 1);
        } else {
            EXPECT_EQ(run.s.line(5).substr(15, 46), "THE MERIDOCK INDEX FILE IS BEING REPAIRED NOW.");
            EXPECT_EQ(run.menuPaints, 0);
        }
    }
}

// A repair that took the files while the catalog ran: the reopen says so on
// the message line; ENTER tries again (and goes on once the repair is over),
// ESC ends the program instead of working on without its files.
TEST(StartUpDuringARepair, TheReopenAfterAModuleWaitsForTheRepairOrEnds) {
    for (bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "ENTER after the repair" : "ESC");
        MainProgramRun run("S");
        run.configured();
        writeClients({clientRecord("MILLER ANN", "Ann Miller")}, {});
        std::unique_ptr<RepairHold> repair;
        run.module("RN", [&](Services&) {
            repair = std::make_unique<RepairHold>(resolveFileName("MERIDOCK.DAT", kDefaults));
            EXPECT_TRUE(repair->held());
            return 0;
        });
        std::string asked;
        run.s.backend.whenKeysRunOut = [&] {
            asked = run.s.line(25).substr(17, 60);
            repair.reset();
            run.s.backend.type(waits ? "<Enter>x" : "<Esc>");
        };
        run.run();
        EXPECT_FALSE(run.keysRanOut);
        EXPECT_EQ(asked, padRight("Files are being repaired. ENTER=try again. ESC=end.", 60));
        EXPECT_EQ(run.menuPaints, waits ? 2 : 1);
        EXPECT_TRUE(testing::dataFilesFree());
        EXPECT_NE(run.s.line(2).find("\"MERIDOCK\" PROVIDED BY:"), std::string::npos) << run.s.dump();
    }
}

}  // namespace
}  // namespace meridock
