#include "services/testing_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "services/files/postgres_engine.h"
#include "services/files/server_connection.h"

namespace meridock::testing {
namespace {

const ServerSchema* latestSchema = nullptr;

std::string testServer() {
    const char* connection = std::getenv("MERIDOCK_TEST_DATABASE");
    return connection ? connection : "";
}

}  // namespace

bool testServerAvailable() { return !testServer().empty(); }

ServerSchema::ServerSchema() {
    std::random_device random;
    name_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(random() % 1000000000);
    // The schema name is made of digits and letters here: nothing to quote.
    connection_ = testServer() + " options='-c search_path=" + name_ + "'";
    ServerConnection server(testServer());
    if (!server.connect()) {
        ADD_FAILURE() << "the test server cannot be reached: " << server.reason();
        return;
    }
    if (!server.execute("CREATE SCHEMA " + name_).done())
        ADD_FAILURE() << "no schema on the test server: " << server.reason();
    latestSchema = this;
}

ServerSchema::~ServerSchema() {
    if (latestSchema == this) latestSchema = nullptr;
    ServerConnection server(testServer());
    if (server.connect()) (void)server.execute("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
}

std::unique_ptr<RecordEngine> makeTestServerEngine(const std::string& name,
                                                   const RecordShape& shape) {
    return makePostgresEngine(latestSchema ? latestSchema->connection() : testServer(), name,
                              shape);
}

}  // namespace meridock::testing
