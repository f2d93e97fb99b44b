#include "io/copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "io/command.h"
#include "io/io_fixture.h"
#include "services/base/clock.h"
#include "services/base/settings.h"
#include "services/files/server_connection.h"
#include "services/testing.h"
#include "services/testing_server.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

namespace fs = std::filesystem;

// Every record of a file on the test server, in key order.
std::vector<std::string> serverRecords(const char* name, size_t length) {
    IndexedFile file(name, kDefaults, length, 0, 20, testing::makeTestServerEngine);
    std::vector<std::string> records;
    if (!file.openUpdate().ok()) return records;
    std::string record;
    if (file.start(IndexedFile::Relation::NotLess, std::string(length, '\0')).ok())
        while (file.readNext(record).ok()) records.push_back(record);
    return records;
}

void storeOnServer(const std::vector<ClientEntry>& entries) {
    IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength, 0, 20, testing::makeTestServerEngine);
    IndexedFile memos("MERIMEMO.DAT", kDefaults, memo::kLength, 0, 20, testing::makeTestServerEngine);
    ASSERT_TRUE(clients.openUpdate().ok());
    ASSERT_TRUE(memos.openUpdate().ok());
    for (const ClientEntry& e : entries) {
        ASSERT_TRUE(clients.write(e.client.bytes).ok());
        if (e.hasMemo) {
            ASSERT_TRUE(memos.write(e.memo.bytes).ok());
        }
    }
}

class CopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::testServerAvailable())
            GTEST_SKIP() << "no test server: run by ./test or scripts/test-server run";
        schema_.emplace();
    }

    int copy(CopyDirection direction, const std::string& connection) {
        out_.str("");
        err_.str("");
        return runCopy(direction, connection, kDefaults, out_, err_);
    }

    const std::vector<ClientEntry> entries_ = {
        testing::individual({{client::kName, "Ann Lee"}, {client::kCity, "Akron"}}, {"first memo"}),
        testing::company({{client::kName, "Acme"}, {client::kContact, "Jo Roe"}}),
        testing::individual({{client::kName, "Bo Berg"}}, {"second memo"}),
    };
    testing::OfficeFolder folder_;
    std::optional<testing::ServerSchema> schema_;
    std::ostringstream out_, err_;
};

// The folder's files to the server, then into a new folder from there: the
// same records byte for byte, and the counts said.
TEST_F(CopyTest, ToTheServerAndBackIntoAnotherFolder) {
    testing::storeEntries(entries_);
    const std::vector<std::string> clients = testing::clientRecords(),
                                   memos = testing::memoRecords();
    ASSERT_EQ(copy(CopyDirection::ToServer, schema_->connection()), kDone) << err_.str();
    EXPECT_NE(out_.str().find("3 clients and 2 memos copied to the server"), std::string::npos)
        << out_.str();
    EXPECT_EQ(serverRecords("MERIDOCK.DAT", client::kLength), clients);
    EXPECT_EQ(serverRecords("MERIMEMO.DAT", memo::kLength), memos);

    fs::create_directories("other");
    fs::current_path("other");
    ASSERT_EQ(copy(CopyDirection::FromServer, schema_->connection()), kDone) << err_.str();
    EXPECT_NE(out_.str().find("3 clients and 2 memos copied from the server"), std::string::npos)
        << out_.str();
    EXPECT_EQ(testing::clientRecords(), clients);
    EXPECT_EQ(testing::memoRecords(), memos);
}

// Into files that hold clients already, either way: refused, nothing written
// anywhere.
TEST_F(CopyTest, NeverWritesOverClientsAlreadyThere) {
    testing::storeEntries({entries_[0]});
    storeOnServer({entries_[1], entries_[2]});
    const auto folderClients = testing::clientRecords();
    const auto serverClients = serverRecords("MERIDOCK.DAT", client::kLength);
    for (CopyDirection direction : {CopyDirection::ToServer, CopyDirection::FromServer}) {
        SCOPED_TRACE(direction == CopyDirection::ToServer ? "to" : "from");
        EXPECT_EQ(copy(direction, schema_->connection()), kNothingDone);
        EXPECT_NE(err_.str().find("holds clients already"), std::string::npos) << err_.str();
        EXPECT_EQ(testing::clientRecords(), folderClients);
        EXPECT_EQ(serverRecords("MERIDOCK.DAT", client::kLength), serverClients);
    }
}

// A write the server refuses half-way (here a rule added to its table that
// one client breaks): what went in comes out again, and the copy says so.
TEST_F(CopyTest, AWriteRefusedHalfWayLeavesNothingCopied) {
    testing::storeEntries(entries_);
    storeOnServer({});
    ServerConnection server(schema_->connection());
    ASSERT_TRUE(server.connect());
    ASSERT_TRUE(
        server.execute("ALTER TABLE meridock_dat ADD CHECK (position('BERG'::bytea IN key) = 0)")
            .done())
        << server.reason();
    EXPECT_EQ(copy(CopyDirection::ToServer, schema_->connection()), kNothingDone);
    EXPECT_NE(err_.str().find("a client could not be written"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("taken out again"), std::string::npos) << err_.str();
    EXPECT_TRUE(serverRecords("MERIDOCK.DAT", client::kLength).empty());
    EXPECT_TRUE(serverRecords("MERIMEMO.DAT", memo::kLength).empty());
    EXPECT_EQ(testing::clientRecords().size(), 3u);
}

// A server that cannot be reached, or a folder without a client file: said,
// with no password shown, and nothing made or written.
TEST_F(CopyTest, NothingIsCopiedWhenASideIsMissing) {
    const std::string away = "host=/nonexistent/meridock dbname=agency password=secret";
    EXPECT_EQ(copy(CopyDirection::FromServer, away), kNothingDone);
    EXPECT_NE(err_.str().find("dbname=agency host=/nonexistent/meridock"), std::string::npos)
        << err_.str();
    EXPECT_EQ(err_.str().find("secret"), std::string::npos) << err_.str();
    EXPECT_FALSE(folder_.exists("MERIDOCK.DAT"));

    EXPECT_EQ(copy(CopyDirection::ToServer, schema_->connection()), kNothingDone);
    EXPECT_NE(err_.str().find("there is no client file MERIDOCK.DAT in this folder"),
              std::string::npos)
        << err_.str();
    EXPECT_FALSE(folder_.exists("MERIDOCK.DAT"));
}

// An office whose SCRNCTRL names the server: export, import and its undo
// work on the server's tables, and nothing comes into the folder's files.
TEST_F(CopyTest, TheOtherCommandsWorkOnAServerOffice) {
    folder_.write("SCRNCTRL", "DATABASE=" + schema_->connection() + "\n");
    const Settings onServer = Settings::load(".");
    storeOnServer({entries_[0]});
    folder_.write("new.csv", "NAME,CITY\r\nCy Dee,Dayton\r\n");
    Clock clock;
    auto run = [&](std::vector<std::string> args) {
        std::string problem;
        std::optional<IoCommand> command = parseIoCommand(args, problem);
        EXPECT_TRUE(command) << problem;
        out_.str("");
        err_.str("");
        return command ? runIoCommand(*command, clock, onServer, out_, err_) : -1;
    };
    ASSERT_EQ(run({"import", "new.csv"}), kDone) << err_.str();
    ASSERT_EQ(run({"export"}), kDone) << err_.str();
    EXPECT_NE(out_.str().find("Ann Lee"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("Cy Dee"), std::string::npos) << out_.str();
    EXPECT_EQ(serverRecords("MERIDOCK.DAT", client::kLength).size(), 2u);
    ASSERT_EQ(run({"import", "--undo"}), kDone) << err_.str();
    EXPECT_EQ(serverRecords("MERIDOCK.DAT", client::kLength).size(), 1u);
    EXPECT_FALSE(folder_.exists("MERIDOCK.DAT"));
}

TEST(CopyCommandTest, CopyNeedsOneServer) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // nullptr: a command
    };
    const Case cases[] = {
        {{"copy", "--to", "host=/run/postgresql dbname=agency"}, nullptr},
        {{"copy", "--from", "postgresql://agency@dbhost/meridock"}, nullptr},
        {{"copy"}, "copy needs --to CONNECTION or --from CONNECTION"},
        {{"copy", "--to", "a", "--from", "b"}, "copy goes with one of --to and --from"},
        {{"export", "--to", "a"}, "copy goes with one of --to and --from"},
        {{"copy", "--to"}, "--to needs a value"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<IoCommand> command = parseIoCommand(c.args, error);
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        if (!c.error) {
            ASSERT_TRUE(command) << error;
            EXPECT_EQ(command->verb, IoCommand::Verb::Copy);
            EXPECT_EQ(command->server, c.args[2]);
        } else {
            EXPECT_FALSE(command);
            EXPECT_EQ(error, c.error);
        }
    }
}

}  // namespace
}  // namespace meridock
