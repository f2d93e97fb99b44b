#pragma once
#include <memory>
#include <string>

#include "services/files/record_engine.h"

namespace meridock::testing {

// The PostgreSQL server of a test run: `scripts/test-server run` starts a
// private one and names it in MERIDOCK_TEST_DATABASE (./test and .ci/run do
// this for the whole run). A test that needs the server skips without it,
// which happens only when the tests are run by hand outside those scripts.
bool testServerAvailable();

// A schema of its own on the test server for the object's lifetime, made
// empty and dropped with everything in it at the end, so that tests running
// at once never see each other's tables. A server that cannot be reached
// fails the test.
class ServerSchema {
  public:
    ServerSchema();
    ~ServerSchema();
    ServerSchema(const ServerSchema&) = delete;
    ServerSchema& operator=(const ServerSchema&) = delete;

    // A libpq connection string that reaches the schema's tables.
    const std::string& connection() const { return connection_; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    std::string connection_;
};

// A server of the test's own, for a test that stops and starts it: made by
// scripts/test-server in a temporary folder, stopped and removed at the end.
class PrivateServer {
  public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // The connection string; empty when the server did not start.
    const std::string& connection() const { return connection_; }
    // pg_ctl stop -m immediate: the server stops at once, as in a crash.
    bool stopImmediately() const;
    bool start() const;

  private:
    std::string command(const std::string& action, const std::string& mode) const;

    std::string folder_;
    std::string connection_;
};

// A record engine on the server, in the schema of the ServerSchema made
// last and still there (for the tables of engines under test).
std::unique_ptr<RecordEngine> makeTestServerEngine(const std::string& name, const RecordShape& shape,
                                                   const Settings& settings);

}  // namespace meridock::testing
