#include "services/files/indexed_file.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "services/base/fixed_text.h"
#include "services/files/file_hold.h"
#include "services/files/sqlite_engine.h"
#include "services/files/record_file_testing.h"
#include "services/testing.h"
#include "services/testing_server.h"

namespace meridock {
namespace {

using testing::kRecordLength;
using testing::record;
using testing::keyOf;

// Every default, for the current directory.
const Settings kDefaults;

namespace fs = std::filesystem;
using Relation = IndexedFile::Relation;

std::vector<std::string> filesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process and returns its exit code.
int inChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int result = 0;
    waitpid(child, &result, 0);
    return WIFEXITED(result) ? WEXITSTATUS(result) : 255;
}

// An engine the record-file cases run on. `filesAtRest`: the engine keeps
// each file as one file in the office folder, to be seen there after close;
// `onServer`: it keeps them on the test server, in a schema of the test's own.
struct EngineUnderTest {
    const char* name;
    RecordEngineMaker make;
    bool filesAtRest;
    bool onServer;
};

void PrintTo(const EngineUnderTest& engine, std::ostream* out) { *out << engine.name; }

const EngineUnderTest kEngines[] = {
    {"SQLite", makeSqliteEngine, true, false},
    {"PostgreSQL", testing::makeTestServerEngine, false, true},
};

// The behaviour every engine shares, run on each of them.
class RecordFileTest : public ::testing::TestWithParam<EngineUnderTest> {
protected:
    void SetUp() override {
        if (!GetParam().onServer) return;
        if (!testing::testServerAvailable()) GTEST_SKIP() << "no test server: run by ./test or scripts/test-server run";
        schema_.emplace();
    }

    RecordEngineMaker engine() const { return GetParam().make; }

    // A file holding the keys given, closed.
    void fill(std::initializer_list<std::string_view> keys, const std::string& name = "MERIDOCK.DAT") {
        IndexedFile file(name, kDefaults, kRecordLength, 0, 20, engine());
        ASSERT_TRUE(file.openUpdate().ok());
        for (auto key : keys) ASSERT_EQ(file.write(record(key, "body of " + std::string(key))), status::kSuccess);
        ASSERT_EQ(file.close(), status::kSuccess);
    }

    // A new file for each case of a table, holding the keys given.
    std::string fillCase(std::initializer_list<std::string_view> keys) {
        std::string name = "CASE" + std::to_string(++cases_) + ".DAT";
        fill(keys, name);
        return name;
    }

    // Every record of a file as "KEY=body;", in key order.
    std::string contents(IndexedFile& file) {
        std::string shown, rec;
        if (!file.start(Relation::NotLess, record("")).ok()) return shown;
        while (file.readNext(rec).ok())
            shown += keyOf(rec) + "=" + std::string(trimRight(rec.substr(20))) + ";";
        return shown;
    }

    testing::OfficeFolder folder;

private:
    std::optional<testing::ServerSchema> schema_;
    int cases_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, RecordFileTest, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<EngineUnderTest>& info) { return info.param.name; });

// What only the SQLite files show: the files in the folder, damage, the disk.
class SqliteFileTest : public ::testing::Test {
protected:
    // A file holding the keys given, closed.
    void fill(std::initializer_list<std::string_view> keys) {
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
        ASSERT_TRUE(file.openUpdate().ok());
        for (auto key : keys) ASSERT_EQ(file.write(record(key, "body of " + std::string(key))), status::kSuccess);
        ASSERT_EQ(file.close(), status::kSuccess);
    }

    testing::OfficeFolder folder;
};

TEST_P(RecordFileTest, OpeningInAnEmptyDirectoryCreatesTheFileThenStartFindsNothing) {
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    EXPECT_EQ(file.openUpdate(), status::kCreated);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.start(Relation::NotLess, record("")), status::kNoRecord);
    std::string rec;
    EXPECT_EQ(file.readNext(rec), status::kEndOfFile);
    EXPECT_EQ(file.close(), status::kSuccess);
    if (GetParam().filesAtRest) {
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"MERIDOCK.DAT"});
    }

    EXPECT_EQ(file.openUpdate(), status::kSuccess);  // it exists now
    EXPECT_EQ(file.lastStatus(), status::kSuccess);
}

TEST_P(RecordFileTest, StartNotLessThanSpacesFindsTheFirstRecord) {
    fill({"SMITH JOHN", "ADAMS MARY", "MC DONALD", "MCDONALD"});
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_TRUE(file.openUpdate().ok());
    ASSERT_EQ(file.start(Relation::NotLess, std::string(20, ' ')), status::kSuccess);
    std::string rec;
    std::vector<std::string> keys;
    while (file.readNext(rec).ok()) keys.push_back(keyOf(rec));
    EXPECT_EQ(file.lastStatus(), status::kEndOfFile);
    // A space sorts before letters: MC DONALD before MCDONALD.
    EXPECT_EQ(keys, (std::vector<std::string>{"ADAMS MARY", "MC DONALD", "MCDONALD", "SMITH JOHN"}));
}

TEST_P(RecordFileTest, RecordsComeBackByteForByte) {
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_TRUE(file.openUpdate().ok());
    std::string endsInSpaces = record("KEY1", "text then spaces      ");
    std::string highBytes = record("KEY2", std::string("\x82\xDB\xFB\0\x1A\r\n", 7));
    ASSERT_EQ(file.write(endsInSpaces), status::kSuccess);
    ASSERT_EQ(file.write(highBytes), status::kSuccess);
    ASSERT_EQ(file.write("KEY3"), status::kSuccess);  // a short area is filled with spaces
    ASSERT_EQ(file.close(), status::kSuccess);

    ASSERT_TRUE(file.openUpdate().ok());
    std::string rec;
    ASSERT_EQ(file.start(Relation::Equal, endsInSpaces), status::kSuccess);
    ASSERT_EQ(file.readNext(rec), status::kSuccess);
    EXPECT_EQ(rec, endsInSpaces);
    ASSERT_EQ(file.readNext(rec), status::kSuccess);
    EXPECT_EQ(rec, highBytes);
    ASSERT_EQ(file.readNext(rec), status::kSuccess);
    EXPECT_EQ(rec, record("KEY3"));
}

TEST_P(RecordFileTest, WritingADuplicateKeyStoresNothing) {
    fill({"SMITH JOHN"});
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_TRUE(file.openUpdate().ok());
    EXPECT_EQ(file.write(record("SMITH JOHN", "second")), status::kDuplicateKey);
    std::string rec;
    ASSERT_EQ(file.start(Relation::NotLess, record("")), status::kSuccess);
    ASSERT_EQ(file.readNext(rec), status::kSuccess);
    EXPECT_EQ(rec, record("SMITH JOHN", "body of SMITH JOHN"));
    EXPECT_EQ(file.readNext(rec), status::kEndOfFile);
}

// Every operation's statuses on a file holding B and D, with the open mode
// each leaves behind.
TEST_P(RecordFileTest, StatusOfEveryOperation) {
    struct Case {
        const char* what;
        bool open;
        std::function<FileStatus(IndexedFile&)> operation;
        FileStatus expected;
    };
    std::string rec;
    const Case cases[] = {
        {"open when open", true, [](IndexedFile& f) { return f.openUpdate(); },
         status::kAlreadyOpen},
        {"close when closed", false, [](IndexedFile& f) { return f.close(); }, status::kNotOpen},
        {"start when closed", false,
         [](IndexedFile& f) { return f.start(Relation::Equal, record("B")); }, status::kNotOpen},
        {"read next when closed", false, [&](IndexedFile& f) { return f.readNext(rec); },
         status::kNotOpen},
        {"read previous when closed", false, [&](IndexedFile& f) { return f.readPrevious(rec); },
         status::kNotOpen},
        {"write when closed", false, [](IndexedFile& f) { return f.write(record("C")); },
         status::kNotOpen},
        {"rewrite when closed", false, [](IndexedFile& f) { return f.rewrite(record("B")); },
         status::kNotOpen},
        {"delete when closed", false, [](IndexedFile& f) { return f.deleteRecord(record("B")); },
         status::kNotOpen},
        {"read by key when closed", false,
         [&](IndexedFile& f) {
             rec = record("B");
             return f.read(rec);
         },
         status::kNotOpen},
        {"checked rewrite when closed", false,
         [](IndexedFile& f) { return f.rewrite(record("B"), record("B", "body of B")); },
         status::kNotOpen},
        {"checked delete when closed", false,
         [](IndexedFile& f) { return f.deleteRecord(record("B"), record("B", "body of B")); },
         status::kNotOpen},
        {"change of key when closed", false,
         [](IndexedFile& f) { return f.changeKey(record("C"), record("B", "body of B")); },
         status::kNotOpen},
        {"read by key, found", true,
         [&](IndexedFile& f) {
             rec = record("D");
             return f.read(rec);
         },
         status::kSuccess},
        {"read by key, missing", true,
         [&](IndexedFile& f) {
             rec = record("C");
             return f.read(rec);
         },
         status::kNoRecord},
        {"start equal, found", true,
         [](IndexedFile& f) { return f.start(Relation::Equal, record("B")); }, status::kSuccess},
        {"start equal, missing", true,
         [](IndexedFile& f) { return f.start(Relation::Equal, record("C")); }, status::kNoRecord},
        {"start greater, found", true,
         [](IndexedFile& f) { return f.start(Relation::Greater, record("B")); }, status::kSuccess},
        {"start greater than the last", true,
         [](IndexedFile& f) { return f.start(Relation::Greater, record("D")); }, status::kNoRecord},
        {"start not less, found", true,
         [](IndexedFile& f) { return f.start(Relation::NotLess, record("C")); }, status::kSuccess},
        {"start not less, past the last", true,
         [](IndexedFile& f) { return f.start(Relation::NotLess, record("E")); }, status::kNoRecord},
        {"start less, found", true,
         [](IndexedFile& f) { return f.start(Relation::Less, record("C")); }, status::kSuccess},
        {"start less than the smallest", true,
         [](IndexedFile& f) { return f.start(Relation::Less, record("B")); }, status::kNoRecord},
        {"read next at the end", true,
         [&](IndexedFile& f) {
             EXPECT_TRUE(f.start(Relation::Equal, record("D")).ok());
             EXPECT_TRUE(f.readNext(rec).ok());
             return f.readNext(rec);
         },
         status::kEndOfFile},
        {"read previous before the first", true,
         [&](IndexedFile& f) {
             EXPECT_TRUE(f.start(Relation::Equal, record("B")).ok());
             EXPECT_TRUE(f.readPrevious(rec).ok());
             return f.readPrevious(rec);
         },
         status::kEndOfFile},
        {"read after a failed start", true,
         [&](IndexedFile& f) {
             EXPECT_EQ(f.start(Relation::Equal, record("C")), status::kNoRecord);
             return f.readNext(rec);
         },
         status::kEndOfFile},
        {"write a new key", true, [](IndexedFile& f) { return f.write(record("C")); },
         status::kSuccess},
        {"write an existing key", true, [](IndexedFile& f) { return f.write(record("B")); },
         status::kDuplicateKey},
        {"rewrite an existing key", true,
         [](IndexedFile& f) { return f.rewrite(record("B", "new")); }, status::kSuccess},
        {"rewrite a missing key", true, [](IndexedFile& f) { return f.rewrite(record("C")); },
         status::kNoRecord},
        {"delete an existing key", true, [](IndexedFile& f) { return f.deleteRecord(record("D")); },
         status::kSuccess},
        {"delete a missing key", true, [](IndexedFile& f) { return f.deleteRecord(record("C")); },
         status::kNoRecord},
        {"close when open", true, [](IndexedFile& f) { return f.close(); }, status::kSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedFile file(fillCase({"B", "D"}), kDefaults, kRecordLength, 0, 20, engine());
        if (c.open) {
            ASSERT_EQ(file.openUpdate(), status::kSuccess);
        }
        FileStatus got = c.operation(file);
        EXPECT_EQ(got.text(), c.expected.text());
        EXPECT_EQ(file.lastStatus().text(), c.expected.text());
        bool closes = c.expected.ok() && std::string_view(c.what) == "close when open";
        EXPECT_EQ(file.isOpen(), c.open && !closes);
    }
}

// Reads and starts in sequence on a file holding A, C, E and G. Each step
// shows a start's status or the key a read returned (or its status).
// "=K" equal, ">K" greater, "~K" not less, "<K" less; "n" read next,
// "p" read previous, "rK" read by key; "wK" write, "dK" delete.
TEST_P(RecordFileTest, PositionAfterStartsAndReads) {
    struct Case {
        const char* steps;
        const char* expected;
    };
    const Case cases[] = {
        {"n n n n n", "A C E G 10"},  // open is before the first record
        {"p", "10"},
        {"~ n", "00 A"},
        {"=C n n", "00 C E"},
        {"=D n p", "23 10 10"},  // no position after a failed start
        {">C n", "00 E"},
        {">G", "23"},
        {"~D n", "00 E"},
        {"~H", "23"},
        {"<A", "23"},
        {"<D p p p", "00 C A 10"},
        {"<D n n", "00 C E"},
        {"<H p", "00 G"},
        {"=E p p", "00 E C"},
        {"=E n p", "00 E C"},  // after a read: the record before the one read
        {"<E p n", "00 C E"},
        {"=C n n p p p", "00 C E C A 10"},
        {"n n n n n p", "A C E G 10 E"},
        {"=C n dE n", "00 C 00 G"},
        {"=A n wB n", "00 A 00 B"},
        {"=C n dC p n", "00 C 00 A E"},
        {"=C n =A n", "00 C 00 A"},
        {"=G n dC p", "00 G 00 E"},
        {"rC n n", "C E G"},  // a read by key is a read: on from there
        {"rE p p", "E C A"},
        {"rD n", "23 A"},  // one that finds nothing leaves the position
        {"=E n rD n", "00 E 23 G"},
        {"=E rA n", "00 A C"},
        {"=C rD n", "00 23 C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        IndexedFile file(fillCase({"A", "C", "E", "G"}), kDefaults, kRecordLength, 0, 20, engine());
        ASSERT_EQ(file.openUpdate(), status::kSuccess);
        std::istringstream steps(c.steps);
        std::string step, shown, rec;
        while (steps >> step) {
            char op = step[0];
            std::string key = step.substr(1);
            FileStatus result;
            switch (op) {
                case '=': result = file.start(Relation::Equal, record(key)); break;
                case '>': result = file.start(Relation::Greater, record(key)); break;
                case '~': result = file.start(Relation::NotLess, record(key)); break;
                case '<': result = file.start(Relation::Less, record(key)); break;
                case 'w': result = file.write(record(key)); break;
                case 'd': result = file.deleteRecord(record(key)); break;
                case 'n': result = file.readNext(rec); break;
                case 'p': result = file.readPrevious(rec); break;
                case 'r': rec = record(key); result = file.read(rec); break;
            }
            if (!shown.empty()) shown += ' ';
            shown += (op == 'n' || op == 'p' || op == 'r') && result.ok() ? keyOf(rec) : result.text();
        }
        EXPECT_EQ(shown, c.expected);
    }
}

// Runs of every length one after the other (a lookup, a page, a long run
// of pages, forward and back): each reads exactly the records from its
// start on, whatever the run before it read.
TEST_P(RecordFileTest, RunsOfAnyLengthReadTheRecordsInOrder) {
    const std::string name = "RUNS.DAT";
    {
        IndexedFile file(name, kDefaults, kRecordLength, 0, 20, engine());
        ASSERT_TRUE(file.openUpdate().ok());
        ASSERT_EQ(file.beginBatch(), status::kSuccess);
        for (int n = 0; n < 1000; ++n) ASSERT_EQ(file.write(record("K" + std::to_string(1000 + n))), status::kSuccess);
        ASSERT_EQ(file.commitBatch(), status::kSuccess);
    }
    struct Run {
        int from;  // the first key's number, the start not less than it
        int reads;
        bool forward;
    };
    const Run runs[] = {{1500, 1, true},  {1100, 21, true}, {1300, 21, true}, {1200, 2, true},
                        {1010, 600, true}, {1900, 21, true}, {1990, 30, true}, {1400, 21, true},
                        {1800, 21, false}, {1700, 300, false}, {1050, 21, true}, {1020, 1, false}};
    IndexedFile file(name, kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_TRUE(file.openUpdate().ok());
    for (const Run& run : runs) {
        SCOPED_TRACE(std::to_string(run.from) + (run.forward ? " forward " : " back ") + std::to_string(run.reads));
        Relation relation = run.forward ? Relation::NotLess : Relation::Less;
        ASSERT_EQ(file.start(relation, record("K" + std::to_string(run.forward ? run.from : run.from + 1))),
                  status::kSuccess);
        std::string read, rec;
        for (int n = 0; n < run.reads && (run.forward ? file.readNext(rec) : file.readPrevious(rec)).ok(); ++n)
            read += keyOf(rec) + " ";
        std::string expected;
        for (int n = 0; n < run.reads; ++n) {
            int number = run.forward ? run.from + n : run.from - n;
            if (number >= 1000 && number < 2000) expected += "K" + std::to_string(number) + " ";
        }
        EXPECT_EQ(read, expected);
    }
}

TEST_P(RecordFileTest, RewriteAndDeleteChangeOnlyTheirRecord) {
    fill({"A", "B", "C"});
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_TRUE(file.openUpdate().ok());
    ASSERT_EQ(file.rewrite(record("B", "changed")), status::kSuccess);
    ASSERT_EQ(file.deleteRecord(record("C", "whatever the body")), status::kSuccess);
    ASSERT_EQ(file.close(), status::kSuccess);
    ASSERT_TRUE(file.openUpdate().ok());
    std::vector<std::string> seen;
    std::string rec;
    while (file.readNext(rec).ok()) seen.push_back(rec);
    EXPECT_EQ(seen, (std::vector<std::string>{record("A", "body of A"), record("B", "changed")}));
}

// Changes that name the record as this session read it, on a file holding
// B and D. The record as read is B's or D's body as stored ("body of B"),
// or an older one ("stale"), or that of a key that is gone (C): each case
// shows the status and what the file holds afterwards.
TEST_P(RecordFileTest, ChangesNamingTheRecordAsReadAreMadeOnlyWhileItIsStored) {
    struct Case {
        const char* what;
        std::function<FileStatus(IndexedFile&)> change;
        FileStatus expected;
        const char* contents;
    };
    const std::string asReadB = record("B", "body of B"), staleB = record("B", "stale");
    const Case cases[] = {
        {"rewrite, unchanged", [&](IndexedFile& f) { return f.rewrite(record("B", "mine"), asReadB); },
         status::kSuccess, "B=mine;D=body of D;"},
        {"rewrite, changed meanwhile", [&](IndexedFile& f) { return f.rewrite(record("B", "mine"), staleB); },
         status::kChangedMeanwhile, "B=body of B;D=body of D;"},
        {"rewrite, deleted meanwhile", [&](IndexedFile& f) { return f.rewrite(record("C", "mine"), record("C")); },
         status::kNoRecord, "B=body of B;D=body of D;"},
        {"rewrite, as read given short", [&](IndexedFile& f) { return f.rewrite(record("B", "mine"), "B                   body of B"); },
         status::kSuccess, "B=mine;D=body of D;"},
        {"delete, unchanged", [&](IndexedFile& f) { return f.deleteRecord(record("B"), asReadB); },
         status::kSuccess, "D=body of D;"},
        {"delete, changed meanwhile", [&](IndexedFile& f) { return f.deleteRecord(record("B"), staleB); },
         status::kChangedMeanwhile, "B=body of B;D=body of D;"},
        {"delete, deleted meanwhile", [&](IndexedFile& f) { return f.deleteRecord(record("C"), record("C")); },
         status::kNoRecord, "B=body of B;D=body of D;"},
        {"change of key to a new key", [&](IndexedFile& f) { return f.changeKey(record("C", "renamed"), asReadB); },
         status::kSuccess, "C=renamed;D=body of D;"},
        {"change of key to a key on file", [&](IndexedFile& f) { return f.changeKey(record("D", "renamed"), asReadB); },
         status::kDuplicateKey, "B=body of B;D=body of D;"},
        {"change of key, changed meanwhile", [&](IndexedFile& f) { return f.changeKey(record("C", "renamed"), staleB); },
         status::kChangedMeanwhile, "B=body of B;D=body of D;"},
        {"change of key, deleted meanwhile", [&](IndexedFile& f) { return f.changeKey(record("E", "renamed"), record("C")); },
         status::kNoRecord, "B=body of B;D=body of D;"},
        {"change of key to the same key", [&](IndexedFile& f) { return f.changeKey(record("B", "mine"), asReadB); },
         status::kSuccess, "B=mine;D=body of D;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedFile file(fillCase({"B", "D"}), kDefaults, kRecordLength, 0, 20, engine());
        ASSERT_EQ(file.openUpdate(), status::kSuccess);
        EXPECT_EQ(c.change(file).text(), c.expected.text());
        EXPECT_EQ(file.lastStatus().text(), c.expected.text());
        EXPECT_EQ(contents(file), c.contents);
        ASSERT_EQ(file.close(), status::kSuccess);
        ASSERT_EQ(file.openUpdate(), status::kSuccess);  // and so it stays
        EXPECT_EQ(contents(file), c.contents);
    }
}

// The record as read is what a read returned, whatever was done in between:
// another change made through the same file after the read is seen.
TEST_P(RecordFileTest, ARecordChangedAfterItWasReadIsNotWrittenOver) {
    fill({"A"});
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    std::string asRead = record("A");
    ASSERT_EQ(file.read(asRead), status::kSuccess);
    ASSERT_EQ(file.rewrite(record("A", "the other agent's")), status::kSuccess);
    EXPECT_EQ(file.rewrite(record("A", "mine"), asRead), status::kChangedMeanwhile);
    EXPECT_EQ(file.deleteRecord(record("A"), asRead), status::kChangedMeanwhile);
    EXPECT_EQ(contents(file), "A=the other agent's;");

    ASSERT_EQ(file.read(asRead), status::kSuccess);  // read again: now it may be written
    EXPECT_EQ(file.rewrite(record("A", "mine"), asRead), status::kSuccess);
    EXPECT_EQ(contents(file), "A=mine;");
}

TEST_F(SqliteFileTest, FileNameIsMatchedWhateverItsCase) {
    IndexedFile lower("meridock.dat", kDefaults, kRecordLength);
    ASSERT_EQ(lower.openUpdate(), status::kCreated);
    ASSERT_EQ(lower.write(record("A")), status::kSuccess);
    ASSERT_EQ(lower.close(), status::kSuccess);
    IndexedFile upper("MERIDOCK.DAT", kDefaults, kRecordLength);
    EXPECT_EQ(upper.openUpdate(), status::kSuccess);
    EXPECT_EQ(upper.close(), status::kSuccess);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"meridock.dat"});
}

// Two sessions on one file: each sees the other's changes, a change made
// after reading is checked against what this session read, and two new
// records under one key cannot both go in.
TEST_P(RecordFileTest, TwoSessionsShareTheFile) {
    fill({"A", "C"});
    IndexedFile first("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    IndexedFile second("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_EQ(first.openUpdate(), status::kSuccess);
    ASSERT_EQ(second.openUpdate(), status::kSuccess);

    ASSERT_EQ(first.write(record("B", "added by the first")), status::kSuccess);
    EXPECT_EQ(contents(second), "A=body of A;B=added by the first;C=body of C;");

    std::string firstRead = record("C"), secondRead = record("C");
    ASSERT_EQ(first.read(firstRead), status::kSuccess);
    ASSERT_EQ(second.read(secondRead), status::kSuccess);
    EXPECT_EQ(second.rewrite(record("C", "the second's"), secondRead), status::kSuccess);
    EXPECT_EQ(first.rewrite(record("C", "the first's"), firstRead), status::kChangedMeanwhile);
    EXPECT_EQ(first.deleteRecord(record("C"), firstRead), status::kChangedMeanwhile);
    EXPECT_EQ(first.changeKey(record("D", "the first's"), firstRead), status::kChangedMeanwhile);
    EXPECT_EQ(contents(first), "A=body of A;B=added by the first;C=the second's;");

    std::string asRead = record("A");
    ASSERT_EQ(first.read(asRead), status::kSuccess);
    ASSERT_EQ(second.deleteRecord(record("A")), status::kSuccess);
    EXPECT_EQ(first.rewrite(record("A", "the first's"), asRead), status::kNoRecord);
    EXPECT_EQ(first.write(record("A", "the first's, again")), status::kSuccess);  // added again

    EXPECT_EQ(first.write(record("E", "the first's")), status::kSuccess);
    EXPECT_EQ(second.write(record("E", "the second's")), status::kDuplicateKey);

    // The first closes; the second works on, and a new session sees it all.
    ASSERT_EQ(first.close(), status::kSuccess);
    ASSERT_EQ(second.write(record("F")), status::kSuccess);
    ASSERT_EQ(second.close(), status::kSuccess);
    IndexedFile third("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_EQ(third.openUpdate(), status::kSuccess);
    EXPECT_EQ(contents(third), "A=the first's, again;B=added by the first;C=the second's;E=the first's;F=;");
}

// A session in the middle of reading through the file holds up nobody: the
// other session's changes go in at once, and a new start sees them.
TEST_P(RecordFileTest, AReaderNeverHoldsUpAWriter) {
    fill({"A", "B", "C", "D"});
    IndexedFile reader("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_EQ(reader.openUpdate(), status::kSuccess);
    std::string rec;
    ASSERT_EQ(reader.start(Relation::NotLess, record("")), status::kSuccess);
    ASSERT_EQ(reader.readNext(rec), status::kSuccess);
    ASSERT_EQ(reader.readNext(rec), status::kSuccess);

    int writer = inChild([this] {
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
        if (!file.openUpdate().ok()) return 1;
        if (file.rewrite(record("C", "changed")) != status::kSuccess) return 2;
        if (file.write(record("E")) != status::kSuccess) return 3;
        return file.close().ok() ? 0 : 4;
    });
    EXPECT_EQ(writer, 0);
    // Reading on comes to the end; C may be either version.
    int more = 0;
    while (reader.readNext(rec).ok()) ++more;
    EXPECT_GE(more, 2);
    ASSERT_EQ(reader.start(Relation::Equal, record("C")), status::kSuccess);
    ASSERT_EQ(reader.readNext(rec), status::kSuccess);
    EXPECT_EQ(rec, record("C", "changed"));
    EXPECT_EQ(contents(reader), "A=body of A;B=body of B;C=changed;D=body of D;E=;");
}

// Several programs writing at once take turns: every change is acknowledged
// (none meets a busy file) and every one is on file.
TEST_P(RecordFileTest, ProgramsWritingAtOnceTakeTurns) {
    fill({});
    constexpr int kWriters = 4, kKeys = 60;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t child = fork();
        if (child == 0) {
            IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
            if (!file.openUpdate().ok()) _exit(1);
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "W" + std::to_string(w) + "K" + std::to_string(100 + k);
                std::string asRead = record(key, "first");
                if (file.write(asRead) != status::kSuccess) _exit(2);
                if (file.rewrite(record(key, "second"), asRead) != status::kSuccess) _exit(3);
            }
            _exit(file.close().ok() ? 0 : 4);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int result = 0;
        waitpid(child, &result, 0);
        EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << result;
    }
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    std::string rec;
    int count = 0;
    while (file.readNext(rec).ok()) count += rec.substr(20, 6) == "second";
    EXPECT_EQ(count, kWriters * kKeys);
}

// A change that finds another program in the middle of writing waits for it
// instead of failing.
TEST_F(SqliteFileTest, AShortWriteLockIsWaitedFor) {
    fill({"A"});
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open("MERIDOCK.DAT", &db);
        bool began = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        char byte = began ? 'y' : 'n';
        if (::write(locked[1], &byte, 1) != 1) _exit(2);
        usleep(300 * 1000);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(began ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    EXPECT_EQ(file.write(record("B")), status::kSuccess);
    EXPECT_EQ(file.rewrite(record("A", "changed")), status::kSuccess);
    int result = 0;
    waitpid(child, &result, 0);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
    EXPECT_EQ(file.close(), status::kSuccess);
}

// While a repair holds the file, a session is told so at its open; while a
// session has the file open (in this program or another), a repair cannot
// take it.
TEST_F(SqliteFileTest, ARepairAndTheSessionsKeepApart) {
    fill({"A"});
    {
        RepairHold repair("MERIDOCK.DAT");
        ASSERT_TRUE(repair.held());
        EXPECT_TRUE(fileInUse("MERIDOCK.DAT"));
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
        EXPECT_EQ(file.openUpdate(), status::kLocked);
        EXPECT_EQ(file.lastReason(), "the file is being repaired");
        EXPECT_FALSE(file.isOpen());
    }
    EXPECT_FALSE(fileInUse("MERIDOCK.DAT"));
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    EXPECT_TRUE(fileInUse("MERIDOCK.DAT"));
    EXPECT_FALSE(RepairHold("MERIDOCK.DAT").held());
    EXPECT_EQ(inChild([] { return RepairHold("MERIDOCK.DAT").held() || !fileInUse("MERIDOCK.DAT") ? 1 : 0; }), 0);
    {
        IndexedFile second("MERIDOCK.DAT", kDefaults, kRecordLength);
        ASSERT_EQ(second.openUpdate(), status::kSuccess);
    }
    EXPECT_TRUE(fileInUse("MERIDOCK.DAT"));  // the first is still open
    ASSERT_EQ(file.close(), status::kSuccess);
    EXPECT_FALSE(fileInUse("MERIDOCK.DAT"));
    EXPECT_TRUE(RepairHold("MERIDOCK.DAT").held());
}

// In an office folder owned by a group (setgid, group-writable), the file
// and its side files keep the folder's group and are group-writable, and
// nobody else may read them; another member of the group works on them.
TEST_F(SqliteFileTest, FilesMadeHereBelongToTheFolderGroup) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to give the folder a group and to act as another user";
    constexpr gid_t kGroup = 65534;
    ASSERT_EQ(chown(".", 0, kGroup), 0);
    ASSERT_EQ(chmod(".", 02770), 0);
    mode_t mask = umask(007);  // as every program of the system sets it
    {
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
        ASSERT_EQ(file.openUpdate(), status::kCreated);
        ASSERT_EQ(file.write(record("A")), status::kSuccess);
        for (const char* name : {"MERIDOCK.DAT", "MERIDOCK.DAT-wal", "MERIDOCK.DAT-shm", "MERIDOCK.DAT-sync"}) {
            SCOPED_TRACE(name);
            struct stat info {};
            ASSERT_EQ(stat(name, &info), 0);
            EXPECT_EQ(info.st_gid, kGroup);
            EXPECT_EQ(info.st_mode & 0777, 0660u);
        }
        int member = inChild([] {
            if (setgroups(0, nullptr) != 0 || setgid(kGroup) != 0 || setuid(65534) != 0) return 10;
            IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
            if (file.openUpdate() != status::kSuccess) return 1;
            if (file.write(record("B")) != status::kSuccess) return 2;
            return file.close().ok() ? 0 : 3;
        });
        EXPECT_EQ(member, 0);
        ASSERT_EQ(file.close(), status::kSuccess);
    }
    umask(mask);
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    std::string rec, keys;
    while (file.readNext(rec).ok()) keys += keyOf(rec);
    EXPECT_EQ(keys, "AB");
}

// A file that is not one of ours, or is cut short, is refused at open and
// left exactly as it was.
TEST_F(SqliteFileTest, ForeignOrDamagedFileIsRefusedAtOpen) {
    fill({"A", "B", "C"});
    {  // enough records for several pages
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
        ASSERT_TRUE(file.openUpdate().ok());
        for (int n = 0; n < 500; ++n) ASSERT_TRUE(file.write(record("K" + std::to_string(n))).ok());
        ASSERT_TRUE(file.close().ok());
    }
    const std::string good = folder.read("MERIDOCK.DAT");
    ASSERT_GT(good.size(), 8192u);
    std::mt19937 random(7);
    std::string noise(8192, '\0');
    for (char& c : noise) c = char(random());

    auto foreignDatabase = [] {
        sqlite3* db = nullptr;
        sqlite3_open("FOREIGN.DB", &db);
        sqlite3_exec(db, "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('x');", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::ifstream in("FOREIGN.DB", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto otherLayout = [] {
        {
            IndexedFile memo("MEMO.DAT", kDefaults, 500);
            EXPECT_TRUE(memo.openUpdate().ok());
            EXPECT_TRUE(memo.write(record("A")).ok());
        }
        std::ifstream in("MEMO.DAT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string damagedRoot = good;
    for (size_t n = 4096; n < 8192; ++n) damagedRoot[n] = noise[n];

    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"empty but present", ""},
        {"a text file", "This is not a client file.\r\n"},
        {"random bytes", noise},
        {"the header alone", good.substr(0, 100)},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"cut to half its pages", good.substr(0, good.size() / 2 / 4096 * 4096)},
        {"another program's database", foreignDatabase()},
        {"an indexed file of another record length", otherLayout()},
        {"a damaged first table page", damagedRoot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("BAD.DAT", c.content);
        IndexedFile file("BAD.DAT", kDefaults, kRecordLength);
        FileStatus opened = file.openUpdate();
        EXPECT_EQ(opened.first(), '9') << opened.text();
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(folder.read("BAD.DAT"), c.content);
        EXPECT_FALSE(folder.exists("BAD.DAT-wal"));
    }
}

TEST_F(SqliteFileTest, DamagedPageGivesAFailingReadNotACrash) {
    {
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
        ASSERT_TRUE(file.openUpdate().ok());
        for (int n = 0; n < 2000; ++n) ASSERT_TRUE(file.write(record("K" + std::to_string(10000 + n))).ok());
        ASSERT_TRUE(file.close().ok());
    }
    std::string bytes = folder.read("MERIDOCK.DAT");
    size_t middle = bytes.size() / 2 / 4096 * 4096;
    for (size_t n = middle; n < middle + 4096; ++n) bytes[n] = char(0xA5);
    folder.write("MERIDOCK.DAT", bytes);

    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    std::string rec;
    FileStatus read;
    int count = 0;
    while ((read = file.readNext(rec)).ok()) ++count;
    EXPECT_EQ(read.first(), '9') << read.text() << " after " << count;
    EXPECT_TRUE(file.isOpen());
}

// A run reading on at speed has many rows read ahead; after a pause the
// next read shows another session's change to one of them.
TEST_F(SqliteFileTest, AfterAPauseReadingOnShowsAChangeToTheRowsReadAhead) {
    IndexedFile reader("MERIDOCK.DAT", kDefaults, kRecordLength);
    IndexedFile writer("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_TRUE(reader.openUpdate().ok());
    ASSERT_TRUE(writer.openUpdate().ok());
    ASSERT_EQ(writer.beginBatch(), status::kSuccess);
    for (int n = 0; n < 1000; ++n) ASSERT_EQ(writer.write(record("K" + std::to_string(1000 + n))), status::kSuccess);
    ASSERT_EQ(writer.commitBatch(), status::kSuccess);

    std::string rec;
    ASSERT_EQ(reader.start(Relation::NotLess, record("")), status::kSuccess);
    for (int n = 0; n < 300; ++n) ASSERT_EQ(reader.readNext(rec), status::kSuccess);
    ASSERT_EQ(keyOf(rec), "K1299");
    ASSERT_EQ(writer.rewrite(record("K1400", "changed")), status::kSuccess);
    ASSERT_EQ(writer.deleteRecord(record("K1401")), status::kSuccess);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    for (int n = 0; n < 101; ++n) ASSERT_EQ(reader.readNext(rec), status::kSuccess);
    EXPECT_EQ(keyOf(rec), "K1400");
    EXPECT_EQ(trimRight(rec.substr(20)), "changed");
    ASSERT_EQ(reader.readNext(rec), status::kSuccess);
    EXPECT_EQ(keyOf(rec), "K1402");
}

TEST_F(SqliteFileTest, ClosedFileIsOneFileAtRest) {
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_TRUE(file.openUpdate().ok());
    for (int n = 0; n < 300; ++n) ASSERT_TRUE(file.write(record("K" + std::to_string(n))).ok());
    std::string rec;
    ASSERT_TRUE(file.start(Relation::NotLess, record("")).ok());
    ASSERT_TRUE(file.readNext(rec).ok());
    ASSERT_TRUE(file.close().ok());
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"MERIDOCK.DAT"});

    // A copy of the file alone holds everything.
    fs::copy_file("MERIDOCK.DAT", "COPY.DAT");
    IndexedFile copy("COPY.DAT", kDefaults, kRecordLength);
    ASSERT_EQ(copy.openUpdate(), status::kSuccess);
    int count = 0;
    while (copy.readNext(rec).ok()) ++count;
    EXPECT_EQ(count, 300);
}

// A change of key inside a batch is stored with the batch, or not at all;
// one that fails leaves the rest of the batch as it was.
TEST_F(SqliteFileTest, AChangeOfKeyInABatchGoesWithTheBatch) {
    fill({"A", "B"});
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    auto keys = [&] {
        std::string rec, shown;
        if (file.start(Relation::NotLess, record("")).ok())
            while (file.readNext(rec).ok()) shown += keyOf(rec);
        return shown;
    };
    ASSERT_EQ(file.beginBatch(), status::kSuccess);
    ASSERT_EQ(file.write(record("C")), status::kSuccess);
    EXPECT_EQ(file.changeKey(record("D", "moved"), record("A", "body of A")), status::kSuccess);
    EXPECT_EQ(file.changeKey(record("C", "moved"), record("B", "body of B")), status::kDuplicateKey);
    EXPECT_EQ(keys(), "BCD");
    ASSERT_EQ(file.cancelBatch(), status::kSuccess);
    EXPECT_EQ(keys(), "AB");

    ASSERT_EQ(file.beginBatch(), status::kSuccess);
    EXPECT_EQ(file.changeKey(record("D", "moved"), record("A", "body of A")), status::kSuccess);
    ASSERT_EQ(file.commitBatch(), status::kSuccess);
    ASSERT_EQ(file.close(), status::kSuccess);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    EXPECT_EQ(keys(), "BD");
}

// A close while another program has the file open leaves that program's
// log alone; the last close folds it back into the one file.
TEST_F(SqliteFileTest, OnlyTheLastCloseFoldsTheLog) {
    fill({"A"});
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t child = fork();
    if (child == 0) {
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
        char byte = file.openUpdate().ok() ? 'y' : 'n';
        if (::write(toParent[1], &byte, 1) != 1 || read(toChild[0], &byte, 1) != 1) _exit(2);
        std::string rec;
        int count = 0;
        while (file.readNext(rec).ok()) ++count;
        if (count != 301 || !file.write(record("LAST")).ok()) _exit(3);
        _exit(file.close().ok() ? 0 : 4);
    }
    char byte = 0;
    ASSERT_EQ(read(toParent[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    {
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
        ASSERT_EQ(file.openUpdate(), status::kSuccess);
        for (int n = 0; n < 300; ++n) ASSERT_TRUE(file.write(record("K" + std::to_string(n))).ok());
        ASSERT_EQ(file.close(), status::kSuccess);
    }
    EXPECT_TRUE(folder.exists("MERIDOCK.DAT-wal"));  // still in use
    ASSERT_EQ(::write(toChild[1], &byte, 1), 1);
    int result = 0;
    waitpid(child, &result, 0);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << result;
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"MERIDOCK.DAT"});
}

// The operations of the crash test, in order: each key is written, every
// second one rewritten, every third one deleted.
struct Operation {
    char kind;  // 'W', 'R', 'D'
    int key;
};

std::vector<Operation> crashOperations(int firstKey, int keys) {
    std::vector<Operation> ops;
    for (int k = firstKey; k < firstKey + keys; ++k) {
        ops.push_back({'W', k});
        if (k % 2 == 0) ops.push_back({'R', k});
        if (k % 3 == 0) ops.push_back({'D', k});
    }
    return ops;
}

std::string crashKey(int k) { return "CLIENT " + std::to_string(k); }

// The state of one key after an operation: the body it holds, or none.
std::optional<std::string> after(char kind) {
    if (kind == 'D') return std::nullopt;
    return kind == 'W' ? "first" : "second";
}

// A child writes, rewrites and deletes, and reports each operation that came
// back with a '0' status through a pipe; it is killed with SIGKILL at once.
// After reopening, every reported operation is there (the one under way at
// the kill may or may not be).
TEST_P(RecordFileTest, AcknowledgedChangesSurviveKillNine) {
    std::map<int, std::vector<std::optional<std::string>>> allowed;  // key -> acceptable states
    const int kRounds = 3, kKeysPerRound = 3000;
    const int killAfter[kRounds] = {1, 40, 250};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<Operation> ops = crashOperations(round * kKeysPerRound, kKeysPerRound);
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        pid_t child = fork();
        if (child == 0) {
            close(acks[0]);
            IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
            if (!file.openUpdate().ok()) _exit(1);
            std::string rec;
            for (int n = 0; n < int(ops.size()); ++n) {
                const Operation& op = ops[n];
                // Leave a read under way, as the browse list does.
                if (file.start(Relation::NotLess, record("")).ok() && !file.readNext(rec).ok())
                    _exit(1);
                std::string r = record(crashKey(op.key), op.kind == 'W' ? "first" : "second");
                FileStatus done = op.kind == 'W' ? file.write(r) : op.kind == 'R' ? file.rewrite(r) : file.deleteRecord(r);
                if (!done.ok() || ::write(acks[1], &n, sizeof n) != sizeof n) _exit(1);
            }
            _exit(0);
        }
        close(acks[1]);
        int n = -1, acked = -1, count = 0;
        while (read(acks[0], &n, sizeof n) == sizeof n) {
            acked = n;
            if (++count == killAfter[round]) kill(child, SIGKILL);
        }
        close(acks[0]);
        int result = 0;
        waitpid(child, &result, 0);
        ASSERT_TRUE(WIFSIGNALED(result)) << "the child finished before it was killed";
        ASSERT_GE(acked, killAfter[round] - 1);

        for (int i = 0; i <= acked; ++i) allowed[ops[i].key] = {after(ops[i].kind)};
        if (acked + 1 < int(ops.size())) {  // the operation under way at the kill
            const Operation& next = ops[acked + 1];
            auto& states = allowed[next.key];
            if (states.empty()) states.push_back(std::nullopt);
            states.push_back(after(next.kind));
        }

        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
        ASSERT_EQ(file.openUpdate(), status::kSuccess);
        for (const auto& [key, states] : allowed) {
            std::string rec;
            std::optional<std::string> found;
            if (file.start(Relation::Equal, record(crashKey(key))).ok() && file.readNext(rec).ok())
                found = std::string(trimRight(rec.substr(20)));
            EXPECT_NE(std::find(states.begin(), states.end(), found), states.end())
                << crashKey(key) << " holds " << found.value_or("nothing");
        }
        // What was under way is settled now: keep only what the file holds.
        for (auto& [key, states] : allowed) {
            std::string rec;
            std::optional<std::string> found;
            if (file.start(Relation::Equal, record(crashKey(key))).ok() && file.readNext(rec).ok())
                found = std::string(trimRight(rec.substr(20)));
            states = {found};
        }
        ASSERT_TRUE(file.close().ok());
        if (GetParam().filesAtRest) {
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"MERIDOCK.DAT"});
    }
    }
}

// Several programs change the file at once while one of them, any of them,
// is killed with SIGKILL at random moments and started again: every change
// a program saw acknowledged is on file, and the one it had under way at the
// kill either is or is not; the others never notice.
TEST_P(RecordFileTest, ConcurrentWritersKilledAtRandomLoseNoAcknowledgedChange) {
    fill({});
    constexpr int kWriters = 4;
    constexpr int kKeysPerRun = 100000;  // more than any run reaches before its kill
    const auto kSoakTime = std::chrono::milliseconds(2500);
    struct Ack {
        int run, op;
    };
    // Each started writer is a run with keys of its own: "S<run> CLIENT <n>".
    auto runKey = [](int run, int key) { return "S" + std::to_string(run) + " " + crashKey(key); };
    const std::vector<Operation> ops = crashOperations(0, kKeysPerRun);
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    int runs = 0;
    auto startWriter = [&]() {
        int run = runs++;
        pid_t child = fork();
        if (child == 0) {
            close(acks[0]);
            IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
            if (!file.openUpdate().ok()) _exit(1);
            for (int n = 0; n < int(ops.size()); ++n) {
                const Operation& op = ops[n];
                std::string key = runKey(run, op.key);
                // The record as this writer last saw it: rewrites and deletes
                // are checked against it.
                std::string asRead = record(key, op.key % 2 == 0 && op.kind == 'D' ? "second" : "first");
                FileStatus done = op.kind == 'W'   ? file.write(record(key, "first"))
                                  : op.kind == 'R' ? file.rewrite(record(key, "second"), asRead)
                                                   : file.deleteRecord(record(key), asRead);
                Ack ack{run, n};
                if (!done.ok() || ::write(acks[1], &ack, sizeof ack) != sizeof ack) _exit(2);
            }
            _exit(0);
        }
        return child;
    };
    std::map<int, int> lastAck;  // run -> the last operation acknowledged
    auto drain = [&](bool toTheEnd) {
        Ack ack{};
        while (true) {
            if (!toTheEnd) {
                pollfd ready{acks[0], POLLIN, 0};
                if (poll(&ready, 1, 0) <= 0) return;
            }
            if (read(acks[0], &ack, sizeof ack) != sizeof ack) return;
            lastAck[ack.run] = ack.op;
        }
    };

    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) writers.push_back(startWriter());
    std::mt19937 random(11);
    auto deadline = std::chrono::steady_clock::now() + kSoakTime;
    int kills = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
        drain(false);
        size_t victim = random() % writers.size();
        kill(writers[victim], SIGKILL);
        int result = 0;
        waitpid(writers[victim], &result, 0);
        EXPECT_TRUE(WIFSIGNALED(result)) << "a writer stopped by itself: " << result;
        ++kills;
        writers[victim] = startWriter();
    }
    for (pid_t writer : writers) {
        kill(writer, SIGKILL);
        int result = 0;
        waitpid(writer, &result, 0);
        EXPECT_TRUE(WIFSIGNALED(result)) << "a writer stopped by itself: " << result;
    }
    close(acks[1]);
    drain(true);
    close(acks[0]);
    EXPECT_GE(kills, 10);

    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, engine());
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    int checked = 0;
    for (int run = 0; run < runs; ++run) {
        auto acked = lastAck.find(run);
        int last = acked == lastAck.end() ? -1 : acked->second;
        std::map<int, std::vector<std::optional<std::string>>> allowed;
        for (int i = 0; i <= last; ++i) allowed[ops[i].key] = {after(ops[i].kind)};
        if (last + 1 < int(ops.size())) {  // the operation under way at the kill
            auto& states = allowed[ops[last + 1].key];
            if (states.empty()) states.push_back(std::nullopt);
            states.push_back(after(ops[last + 1].kind));
        }
        for (const auto& [key, states] : allowed) {
            std::string rec = record(runKey(run, key));
            std::optional<std::string> found;
            if (file.read(rec).ok()) found = std::string(trimRight(rec.substr(20)));
            EXPECT_NE(std::find(states.begin(), states.end(), found), states.end())
                << runKey(run, key) << " holds " << found.value_or("nothing");
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    // Nothing else is on file: no key past the one under way in each run.
    std::string rec;
    while (file.readNext(rec).ok()) {
        int run = std::stoi(rec.substr(1));
        int key = std::stoi(rec.substr(rec.find("CLIENT ") + 7));
        auto acked = lastAck.find(run);
        int last = acked == lastAck.end() ? -1 : acked->second;
        EXPECT_LE(key, ops[size_t(last + 1)].key) << keyOf(rec);
    }
    ASSERT_EQ(file.close(), status::kSuccess);
    if (GetParam().filesAtRest) {
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"MERIDOCK.DAT"});
    }
}

// A write the disk refuses (here: the file size limit of the process, as a
// full disk does) gives a failing status, and the record is not stored.
TEST_F(SqliteFileTest, FullDiskFailsTheWriteAndStoresNothing) {
    fill({"A"});
    int code = inChild([] {
        signal(SIGXFSZ, SIG_IGN);
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
        if (!file.openUpdate().ok()) return 1;
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit small = limit;
        small.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &small);
        if (file.write(record("B")).first() != '9') return 2;
        if (file.rewrite(record("A", "changed")).first() != '9') return 3;
        if (file.deleteRecord(record("A")).first() != '9') return 4;
        if (!file.isOpen()) return 5;
        setrlimit(RLIMIT_FSIZE, &limit);  // room again: the file works on
        if (!file.write(record("C")).ok()) return 6;
        return file.close().ok() ? 0 : 7;
    });
    ASSERT_EQ(code, 0);
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    std::string rec, seen;
    while (file.readNext(rec).ok()) seen += std::string(trimRight(rec)) + ";";
    EXPECT_EQ(seen, std::string(trimRight(record("A", "body of A"))) + ";C;");
}

// As a user who may not write the folder (or the file): the records can be
// read, every change fails with a '9' status, and nothing is reported stored
// that is not. A new file cannot be made there.
TEST_F(SqliteFileTest, ReadOnlyFolderFailsAtTheWrite) {
    fill({"A"});
    using fs::perms;
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    const perms readWrite = readOnly | perms::owner_write | perms::group_write | perms::others_write;
    const perms folderReadOnly = readOnly | perms::owner_exec | perms::group_exec | perms::others_exec;
    // Root writes anywhere: the check runs as the user nobody instead.
    auto asAnotherUser = [](const std::function<int()>& body) {
        return inChild([&] {
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
            return body();
        });
    };
    if (asAnotherUser([] { return access(".", R_OK | X_OK) == 0 ? 0 : 11; }) != 0)
        GTEST_SKIP() << "cannot run as another user in this folder here";

    struct Case {
        const char* what;
        perms filePerms;
    };
    const Case cases[] = {
        {"folder and file read-only", readOnly},
        {"folder read-only, file writable", readWrite},
    };
    fs::permissions(folder.path(), folderReadOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions("MERIDOCK.DAT", c.filePerms);
        int code = asAnotherUser([] {
            IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
            if (file.openUpdate() != status::kSuccess) return 1;
            std::string rec;
            if (!file.readNext(rec).ok() || rec != record("A", "body of A")) return 2;
            if (file.write(record("B")).first() != '9') return 3;
            if (file.rewrite(record("A", "changed")).first() != '9') return 4;
            if (file.deleteRecord(record("A")).first() != '9') return 5;
            return file.close().ok() ? 0 : 6;
        });
        EXPECT_EQ(code, 0);
        int creating = asAnotherUser([] {
            IndexedFile file("NEW.DAT", kDefaults, kRecordLength);
            return file.openUpdate().first() == '9' ? 0 : 1;
        });
        EXPECT_EQ(creating, 0);
    }
    fs::permissions(folder.path(), perms::owner_all);
    fs::permissions("MERIDOCK.DAT", perms::owner_read | perms::owner_write);
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    std::string rec, keys;
    while (file.readNext(rec).ok()) keys += keyOf(rec);
    EXPECT_EQ(keys, "A");
}

}  // namespace
}  // namespace meridock
