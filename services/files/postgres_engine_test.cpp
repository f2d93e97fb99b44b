#include "services/files/postgres_engine.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "services/base/fixed_text.h"
#include "services/files/indexed_file.h"
#include "services/files/server_connection.h"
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
using namespace std::chrono_literals;

// The network between the engine and the test server, as a test wants it: a
// Unix socket in a folder of its own that passes the bytes both ways and
// loses them on purpose. libpq sends each statement's messages in one chunk;
// an execution of a prepared statement begins with a Bind message ('B').
class ServerProxy {
  public:
    explicit ServerProxy(std::string serverSocket) : serverSocket_(std::move(serverSocket)) {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("meridock-proxy-" + std::to_string(getpid()) + "-" +
                                               std::to_string(random() % 100000));
        fs::create_directories(folder_);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = addressOf((folder_ / ".s.PGSQL.5432").string());
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0)
            ADD_FAILURE() << "the proxy cannot listen: " << std::strerror(errno);
        thread_ = std::thread([this] { serve(); });
    }

    ~ServerProxy() {
        stopping_ = true;
        thread_.join();
        for (Pair& pair : pairs_) closePair(pair);
        ::close(listener_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    const fs::path& folder() const { return folder_; }
    // The next execution reaches the server and is carried out; its reply is
    // lost, and the connection with it.
    void loseNextReply() { mode_ = kLoseReply; }
    // The next execution is lost before the server sees it, and the
    // connection with it.
    void loseNextRequest() { mode_ = kLoseRequest; }
    // The next execution reaches the server and the connection is cut at
    // once, while the server may still be carrying it out.
    void cutAfterNextRequest() { mode_ = kCutAfterRequest; }
    // While refusing, new connections are closed at once: the server is away.
    void refuse(bool refusing) { refusing_ = refusing; }
    // Every connection dropped now, as a server restart drops them.
    void cutAll() {
        cutting_ = true;
        for (int n = 0; cutting_ && n < 5000; ++n) std::this_thread::sleep_for(1ms);
    }
    // Executions passed to the server so far.
    int executions() const { return executions_; }

  private:
    enum Mode { kPass, kLoseReply, kLoseRequest, kCutAfterRequest };
    struct Pair {
        int client, server;
    };

    static sockaddr_un addressOf(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return address;
    }

    static void closePair(Pair& pair) {
        ::close(pair.client);
        ::close(pair.server);
    }

    static bool sendAll(int fd, const char* bytes, size_t size) {
        while (size > 0) {
            ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes += sent;
            size -= size_t(sent);
        }
        return true;
    }

    // Reads the server's reply up to its ReadyForQuery message ('Z', length
    // 5, the transaction state), so that the statement is done on the server.
    static void swallowReply(int server) {
        std::string tail;
        char buffer[8192];
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd wait{server, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) continue;
            ssize_t got = ::read(server, buffer, sizeof buffer);
            if (got <= 0) return;
            tail = (tail + std::string(buffer, size_t(got)));
            if (tail.size() > 6) tail.erase(0, tail.size() - 6);
            if (tail.size() == 6 && tail.compare(0, 5, std::string("Z\0\0\0\5", 5)) == 0) return;
        }
    }

    // Passes one chunk; false when the pair is to be closed.
    bool pass(Pair& pair, bool fromClient) {
        char buffer[65536];
        ssize_t got = ::read(fromClient ? pair.client : pair.server, buffer, sizeof buffer);
        if (got <= 0) return false;
        if (!fromClient) return sendAll(pair.client, buffer, size_t(got));
        Mode mode = kPass;
        if (buffer[0] == 'B') {
            mode = Mode(mode_.exchange(kPass));
            ++executions_;
        }
        if (mode == kLoseRequest) return false;
        if (!sendAll(pair.server, buffer, size_t(got)) || mode == kCutAfterRequest) return false;
        if (mode == kLoseReply) {
            swallowReply(pair.server);
            return false;
        }
        return true;
    }

    void serve() {
        while (!stopping_) {
            if (cutting_) {
                for (Pair& pair : pairs_) closePair(pair);
                pairs_.clear();
                cutting_ = false;
            }
            std::vector<pollfd> waits{{listener_, POLLIN, 0}};
            for (const Pair& pair : pairs_) {
                waits.push_back({pair.client, POLLIN, 0});
                waits.push_back({pair.server, POLLIN, 0});
            }
            if (::poll(waits.data(), waits.size(), 5) <= 0) continue;
            for (size_t n = pairs_.size(); n-- > 0;) {
                short fromClient = waits[1 + 2 * n].revents, fromServer = waits[2 + 2 * n].revents;
                bool open = true;
                if (fromClient) open = pass(pairs_[n], true);
                if (open && fromServer) open = pass(pairs_[n], false);
                if (!open) {
                    closePair(pairs_[n]);
                    pairs_.erase(pairs_.begin() + long(n));
                }
            }
            if (waits[0].revents & POLLIN) accept();
        }
    }

    void accept() {
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        if (refusing_) {
            ::close(client);
            return;
        }
        int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = addressOf(serverSocket_);
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        pairs_.push_back({client, server});
    }

    std::string serverSocket_;
    fs::path folder_;
    int listener_ = -1;
    std::atomic<int> mode_{kPass};
    std::atomic<bool> refusing_{false}, cutting_{false}, stopping_{false};
    std::atomic<int> executions_{0};
    std::vector<Pair> pairs_;  // the serving thread's own
    std::thread thread_;
};

// The value of a keyword in a connection string of the keyword form (as
// scripts/test-server gives it: no quotes, no spaces in values).
std::string keywordValue(const std::string& connection, const std::string& keyword) {
    size_t at = (" " + connection).find(" " + keyword + "=");
    if (at == std::string::npos) return "";
    size_t from = at + keyword.size() + 1;
    return connection.substr(from, connection.find(' ', from) - from);
}

// The socket of the server a keyword connection string names.
std::string serverSocketOf(const std::string& connection) {
    std::string port = keywordValue(connection, "port");
    return keywordValue(connection, "host") + "/.s.PGSQL." + (port.empty() ? "5432" : port);
}

// The connection string of the engines the test under way makes.
std::string engineConnection;
std::unique_ptr<RecordEngine> makeEngineOnTestConnection(const std::string& name, const RecordShape& shape,
                                                         const Settings&) {
    return makePostgresEngine(engineConnection, name, shape);
}

class ServerEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::testServerAvailable())
            GTEST_SKIP() << "no test server: run by ./test or scripts/test-server run";
        schema_.emplace();
        proxy_.emplace(serverSocketOf(schema_->connection()));
        engineConnection = schema_->connection() + " host=" + proxy_->folder().string();
    }

    // A file on the server holding the keys given, closed.
    void fill(std::initializer_list<std::string_view> keys,
              const std::string& name = "MERIDOCK.DAT") {
        IndexedFile file(name, kDefaults, kRecordLength, 0, 20, testing::makeTestServerEngine);
        ASSERT_TRUE(file.openUpdate().ok());
        for (auto key : keys)
            ASSERT_EQ(file.write(record(key, "body of " + std::string(key))), status::kSuccess);
        ASSERT_EQ(file.close(), status::kSuccess);
    }

    // Every record of a file as "KEY=body;", looked at straight on the server.
    std::string contents(const std::string& name = "MERIDOCK.DAT") {
        IndexedFile file(name, kDefaults, kRecordLength, 0, 20, testing::makeTestServerEngine);
        std::string shown, rec;
        if (!file.openUpdate().ok()) return "(cannot be opened)";
        if (!file.start(Relation::NotLess, record("")).ok()) return shown;
        while (file.readNext(rec).ok())
            shown += keyOf(rec) + "=" + std::string(trimRight(rec.substr(20))) + ";";
        return shown;
    }

    // Runs SQL on the test schema as the test server's own user.
    void sql(const std::string& statement) {
        ServerConnection server(schema_->connection());
        ASSERT_TRUE(server.connect()) << server.reason();
        ASSERT_TRUE(server.execute(statement).done()) << statement << ": " << server.reason();
    }

    testing::OfficeFolder folder_;
    std::optional<testing::ServerSchema> schema_;
    std::optional<ServerProxy> proxy_;
};

// A change whose reply is lost with the connection (or whose request is) is
// looked up on the server after the reconnection: made exactly once, with
// the status it would have had. When the server stays away the change gives
// "91"; asked again once the server is back, it is made once all the same.
TEST_F(ServerEngineTest, ChangeWithALostReplyIsMadeExactlyOnce) {
    struct Change {
        const char* what;
        std::function<FileStatus(IndexedFile&)> change;
        const char* contents;
    };
    const std::string asReadB = record("B", "body of B");
    const Change changes[] = {
        {"write", [](IndexedFile& f) { return f.write(record("C", "new")); },
         "B=body of B;C=new;D=body of D;"},
        {"rewrite as read", [&](IndexedFile& f) { return f.rewrite(record("B", "mine"), asReadB); },
         "B=mine;D=body of D;"},
        {"rewrite", [](IndexedFile& f) { return f.rewrite(record("D", "mine")); },
         "B=body of B;D=mine;"},
        {"delete as read", [&](IndexedFile& f) { return f.deleteRecord(record("B"), asReadB); },
         "D=body of D;"},
        {"delete", [](IndexedFile& f) { return f.deleteRecord(record("D")); }, "B=body of B;"},
        {"change of key",
         [&](IndexedFile& f) { return f.changeKey(record("C", "renamed"), asReadB); },
         "C=renamed;D=body of D;"},
    };
    struct Fault {
        const char* what;
        bool replyLost;   // else the request is lost
        bool serverAway;  // until the change is asked again
    };
    const Fault faults[] = {
        {"reply lost", true, false},
        {"request lost", false, false},
        {"reply lost, server away", true, true},
        {"request lost, server away", false, true},
    };
    int round = 0;
    for (const Fault& fault : faults) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(fault.what) + ", " + c.what);
            std::string name = "CASE" + std::to_string(++round) + ".DAT";
            fill({"B", "D"}, name);
            IndexedFile file(name, kDefaults, kRecordLength, 0, 20, makeEngineOnTestConnection);
            ASSERT_EQ(file.openUpdate(), status::kSuccess);
            std::string warm = record("B");
            ASSERT_EQ(file.read(warm), status::kSuccess);
            if (fault.replyLost)
                proxy_->loseNextReply();
            else
                proxy_->loseNextRequest();
            proxy_->refuse(fault.serverAway);
            FileStatus first = c.change(file);
            if (fault.serverAway) {
                EXPECT_EQ(first, status::kUnreachable) << first.text();
                EXPECT_FALSE(file.lastReason().empty());
                proxy_->refuse(false);
                EXPECT_EQ(c.change(file), status::kSuccess) << file.lastStatus().text();
            } else {
                EXPECT_EQ(first, status::kSuccess) << first.text() << " " << file.lastReason();
            }
            EXPECT_EQ(contents(name), c.contents);
        }
    }
}

// A change the server is still carrying out when the connection is cut (it
// waits for a lock another session holds): the lost connection's server
// process is ended and gone before the change is looked up, so that the
// change is made once, and said to be made, never to have met another
// agent's change.
TEST_F(ServerEngineTest, AChangeStillUnderWayWhenTheConnectionIsCutIsMadeOnce) {
    struct Change {
        const char* what;
        std::function<FileStatus(IndexedFile&)> change;
        const char* hold;  // what another session does first, in a transaction
        const char* contents;
    };
    const std::string asReadB = record("B", "body of B");
    const char* lockB = "SELECT 1 FROM @ WHERE key = convert_to(rpad('B', 20), 'UTF8') FOR UPDATE";
    const Change changes[] = {
        {"write", [](IndexedFile& f) { return f.write(record("C", "new")); },
         "INSERT INTO @ VALUES (convert_to(rpad('C', 20), 'UTF8'), 'theirs')",
         "B=body of B;C=new;D=body of D;"},
        {"rewrite as read", [&](IndexedFile& f) { return f.rewrite(record("B", "mine"), asReadB); },
         lockB, "B=mine;D=body of D;"},
        {"delete as read", [&](IndexedFile& f) { return f.deleteRecord(record("B"), asReadB); },
         lockB, "D=body of D;"},
        {"change of key",
         [&](IndexedFile& f) { return f.changeKey(record("C", "renamed"), asReadB); }, lockB,
         "C=renamed;D=body of D;"},
    };
    int round = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        std::string name = "CUT" + std::to_string(++round) + ".DAT";
        fill({"B", "D"}, name);
        IndexedFile file(name, kDefaults, kRecordLength, 0, 20, makeEngineOnTestConnection);
        ASSERT_EQ(file.openUpdate(), status::kSuccess);
        std::string warm = record("B");
        ASSERT_EQ(file.read(warm), status::kSuccess);

        // The other session holds the row (or the new key) a while, then
        // lets go without changing anything.
        std::string hold = c.hold;
        hold.replace(hold.find('@'), 1, tableNameFor(name));
        ServerConnection other(schema_->connection());
        ASSERT_TRUE(other.connect()) << other.reason();
        ASSERT_TRUE(other.execute("BEGIN").done());
        ASSERT_TRUE(other.execute(hold).done()) << other.reason();
        std::thread lettingGo([&] {
            std::this_thread::sleep_for(300ms);
            (void)other.execute("ROLLBACK");
        });
        proxy_->cutAfterNextRequest();
        FileStatus changed = c.change(file);
        lettingGo.join();
        EXPECT_EQ(changed, status::kSuccess) << changed.text() << " " << file.lastReason();
        EXPECT_EQ(contents(name), c.contents);
    }
}

// Reads and changes after every connection was dropped (a restart of the
// server) go on without a word: the next operation connects again.
TEST_F(ServerEngineTest, OperationsGoOnAfterTheConnectionIsDropped) {
    fill({"A", "B", "C", "D", "E"});
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, makeEngineOnTestConnection);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    std::string rec = record("C");
    proxy_->cutAll();
    ASSERT_EQ(file.read(rec), status::kSuccess) << file.lastReason();
    EXPECT_EQ(keyOf(rec), "C");
    proxy_->cutAll();
    ASSERT_EQ(file.start(Relation::Greater, record("C")), status::kSuccess) << file.lastReason();
    ASSERT_EQ(file.readNext(rec), status::kSuccess);
    EXPECT_EQ(keyOf(rec), "D");
    proxy_->cutAll();
    EXPECT_EQ(file.write(record("F", "new")), status::kSuccess) << file.lastReason();
    proxy_->cutAll();
    EXPECT_EQ(file.rewrite(record("A", "mine"), record("A", "body of A")), status::kSuccess);
    EXPECT_EQ(contents(), "A=mine;B=body of B;C=body of C;D=body of D;E=body of E;F=new;");
}

// A server that cannot be reached: "91" and libpq's reason, at the open and
// later; the operation after the server is back works again by itself.
TEST_F(ServerEngineTest, ServerAwayGivesUnreachableWithTheReason) {
    fill({"A"});
    proxy_->refuse(true);
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, makeEngineOnTestConnection);
    EXPECT_EQ(file.openUpdate(), status::kUnreachable);
    EXPECT_FALSE(file.isOpen());
    EXPECT_NE(file.lastReason().find("server"), std::string::npos) << file.lastReason();

    proxy_->refuse(false);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    proxy_->refuse(true);
    proxy_->cutAll();
    std::string rec = record("A");
    EXPECT_EQ(file.read(rec), status::kUnreachable);
    EXPECT_FALSE(file.lastReason().empty());
    EXPECT_EQ(file.write(record("B")), status::kUnreachable);
    proxy_->refuse(false);
    EXPECT_EQ(file.read(rec), status::kSuccess);
    EXPECT_EQ(contents(), "A=body of A;");
}

// Paging through the file as the browse list does (a start past the last
// row shown, then a page of reads) costs at most one execution a page, each
// way.
TEST_F(ServerEngineTest, PagingOnCostsAtMostOneRoundTripAPage) {
    {
        IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, testing::makeTestServerEngine);
        ASSERT_TRUE(file.openUpdate().ok());
        for (int n = 1000; n < 1300; ++n)
            ASSERT_TRUE(file.write(record("K" + std::to_string(n))).ok());
    }
    constexpr int kPageRows = 20;
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, makeEngineOnTestConnection);
    ASSERT_EQ(file.openUpdate(), status::kSuccess);
    std::string last = record("");
    std::string rec;
    for (int page = 0; page < 12; ++page) {
        SCOPED_TRACE(page);
        int before = proxy_->executions();
        ASSERT_EQ(file.start(Relation::Greater, last), status::kSuccess);
        for (int row = 0; row < kPageRows; ++row) ASSERT_EQ(file.readNext(rec), status::kSuccess);
        EXPECT_LE(proxy_->executions() - before, 1);
        EXPECT_EQ(keyOf(rec), "K" + std::to_string(1000 + (page + 1) * kPageRows - 1));
        last = rec;
    }
    std::string first = last;
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(page);
        int before = proxy_->executions();
        ASSERT_EQ(file.start(Relation::Less, first), status::kSuccess);
        for (int row = 0; row < kPageRows; ++row)
            ASSERT_EQ(file.readPrevious(rec), status::kSuccess);
        EXPECT_LE(proxy_->executions() - before, 1);
        first = rec;
    }
}

// A table made for another record layout, or a table of that name that is
// not one of ours, is refused with "92" and left as it is.
TEST_F(ServerEngineTest, ATableOfAnotherLayoutOrNotOursIsRefused) {
    fill({"A"});
    IndexedFile memoSized("MERIDOCK.DAT", kDefaults, 500, 0, 20, testing::makeTestServerEngine);
    EXPECT_EQ(memoSized.openUpdate(), status::kDamaged);
    EXPECT_NE(memoSized.lastReason().find("layout"), std::string::npos) << memoSized.lastReason();
    EXPECT_EQ(contents(), "A=body of A;");

    sql("CREATE TABLE other_dat (name text); INSERT INTO other_dat VALUES ('theirs')");
    IndexedFile other("OTHER.DAT", kDefaults, kRecordLength, 0, 20, testing::makeTestServerEngine);
    EXPECT_EQ(other.openUpdate(), status::kDamaged);
    EXPECT_FALSE(other.lastReason().empty());
    ServerConnection server(schema_->connection());
    ASSERT_TRUE(server.connect());
    ServerConnection::Reply kept = server.execute("SELECT name FROM other_dat");
    ASSERT_TRUE(kept.done()) << server.reason();
    ASSERT_EQ(kept.rows(), 1);
}

// Sessions opening a new file at the same moment: one makes it ("05"), the
// others find it made ("00").
TEST_F(ServerEngineTest, FirstOpensAtOnceMakeTheTableOnce) {
    constexpr int kSessions = 6;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int n = 0; n < kSessions; ++n) {
        pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            char byte;
            if (read(go[0], &byte, 1) != 0) _exit(90);  // all start when the pipe closes
            IndexedFile file("NEW.DAT", kDefaults, kRecordLength, 0, 20, testing::makeTestServerEngine);
            FileStatus opened = file.openUpdate();
            _exit(opened == status::kCreated ? 5 : opened == status::kSuccess ? 0 : 1);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    int made = 0, found = 0;
    for (pid_t child : children) {
        int result = 0;
        waitpid(child, &result, 0);
        int code = WIFEXITED(result) ? WEXITSTATUS(result) : 255;
        made += code == 5;
        found += code == 0;
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(found, kSessions - 1);
}

// An agent whose server account may not make tables, or only read them:
// the open or the change fails with "90" (as a folder that may not be
// written) and the server's reason; reading still works.
TEST_F(ServerEngineTest, AnAccountWithoutRightsGetsTheRefusal) {
    fill({"A"});
    std::string clerk = "clerk_" + schema_->name();
    sql("CREATE ROLE " + clerk + " LOGIN; GRANT USAGE ON SCHEMA " + schema_->name() + " TO " +
        clerk);
    std::string asClerk = schema_->connection() + " user=" + clerk;
    engineConnection = asClerk;
    {
        IndexedFile file("NEW.DAT", kDefaults, kRecordLength, 0, 20, makeEngineOnTestConnection);
        EXPECT_EQ(file.openUpdate(), status::kIoError);
        EXPECT_NE(file.lastReason().find("permission denied"), std::string::npos)
            << file.lastReason();

        sql("GRANT SELECT ON ALL TABLES IN SCHEMA " + schema_->name() + " TO " + clerk);
        IndexedFile existing("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, makeEngineOnTestConnection);
        ASSERT_EQ(existing.openUpdate(), status::kSuccess) << existing.lastReason();
        std::string rec;
        ASSERT_EQ(existing.readNext(rec), status::kSuccess);
        EXPECT_EQ(rec, record("A", "body of A"));
        EXPECT_EQ(existing.write(record("B")), status::kIoError);
        EXPECT_EQ(existing.rewrite(record("A", "mine")), status::kIoError);
        EXPECT_EQ(existing.deleteRecord(record("A")), status::kIoError);
    }
    sql("DROP OWNED BY " + clerk + "; DROP ROLE " + clerk);
    EXPECT_EQ(contents(), "A=body of A;");
}

// The server stopped at once and started again (pg_ctl stop -m immediate)
// while a file is open: while it is away reads and changes give "91"; once
// it is back they go on by themselves, and every change acknowledged before
// the stop is there.
TEST(ServerRestartTest, TheFileGoesOnAfterAnImmediateRestart) {
    if (!testing::testServerAvailable())
        GTEST_SKIP() << "no test server: run by ./test or scripts/test-server run";
    testing::OfficeFolder folder;
    testing::PrivateServer server;
    ASSERT_FALSE(server.connection().empty()) << "the private server did not start";
    engineConnection = server.connection();
    IndexedFile file("MERIDOCK.DAT", kDefaults, kRecordLength, 0, 20, makeEngineOnTestConnection);
    ASSERT_EQ(file.openUpdate(), status::kCreated);
    for (std::string_view key : {"A", "B", "C", "D"})
        ASSERT_EQ(file.write(record(key)), status::kSuccess);
    std::string rec;
    ASSERT_EQ(file.start(Relation::NotLess, record("")), status::kSuccess);
    ASSERT_EQ(file.readNext(rec), status::kSuccess);

    ASSERT_TRUE(server.stopImmediately());
    rec = record("C");
    EXPECT_EQ(file.read(rec), status::kUnreachable);
    EXPECT_FALSE(file.lastReason().empty());
    EXPECT_EQ(file.write(record("E", "typed while away")), status::kUnreachable);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(file.write(record("E", "typed while away")), status::kSuccess) << file.lastReason();
    EXPECT_EQ(file.read(rec), status::kSuccess) << file.lastReason();

    ASSERT_TRUE(server.stopImmediately());
    ASSERT_TRUE(server.start());
    EXPECT_EQ(file.rewrite(record("B", "mine"), record("B")), status::kSuccess)
        << file.lastReason();
    ASSERT_TRUE(server.stopImmediately());
    ASSERT_TRUE(server.start());
    ASSERT_EQ(file.start(Relation::NotLess, record("")), status::kSuccess) << file.lastReason();
    std::string seen;
    while (file.readNext(rec).ok())
        seen += keyOf(rec) + "=" + std::string(trimRight(rec.substr(20))) + ";";
    EXPECT_EQ(seen, "A=;B=mine;C=;D=;E=typed while away;");
}

// What the screen may show of a connection string: which server and
// database, never a password.
TEST(ShownConnectionTest, ThePasswordIsLeftOut) {
    struct Case {
        const char* connection;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://agency:secret@dbhost/meridock", "user=agency dbname=meridock host=dbhost"},
        {"host=dbhost password='se cret' dbname=meridock sslmode=require",
         "dbname=meridock host=dbhost sslmode=require"},
        {"host=/run/postgresql dbname=meridock", "dbname=meridock host=/run/postgresql"},
        {"postgresql:///meridock?host=/run/postgresql&password=secret",
         "dbname=meridock host=/run/postgresql"},
        {"host='unterminated password=secret", "(a connection string that cannot be read)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        EXPECT_EQ(shownConnection(c.connection), c.shown);
    }
}

TEST(TableNameTest, EachFileHasATableNamedAfterIt) {
    EXPECT_EQ(tableNameFor("MERIDOCK.DAT"), "meridock_dat");
    EXPECT_EQ(tableNameFor("merimemo.dat"), "merimemo_dat");
    EXPECT_EQ(tableNameFor("A\"; DROP TABLE x; --"), "a___drop_table_x____");
}

}  // namespace
}  // namespace meridock
