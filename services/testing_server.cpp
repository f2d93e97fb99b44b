#include "services/testing_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

PrivateServer::PrivateServer() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "meridock-server.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    if (FILE* pipe = popen(command("start", "").c_str(), "r")) {
        std::array<char, 1024> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            connection_.append(buffer.data(), n);
        if (pclose(pipe) != 0) connection_.clear();
    }
    while (!connection_.empty() && connection_.back() == '\n') connection_.pop_back();
}

PrivateServer::~PrivateServer() {
    if (folder_.empty()) return;
    (void)std::system((command("stop", "immediate") + " >/dev/null 2>&1").c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string PrivateServer::command(const std::string& action, const std::string& mode) const {
    // The paths are ours (the source tree, a temporary folder): no quotes in them.
    return "'" MERIDOCK_SOURCE_DIR "/scripts/test-server' " + action + " '" + folder_ + "'" +
           (mode.empty() ? "" : " " + mode);
}

bool PrivateServer::stopImmediately() const {
    return std::system((command("stop", "immediate") + " >/dev/null").c_str()) == 0;
}

bool PrivateServer::start() const {
    return std::system((command("start", "") + " >/dev/null").c_str()) == 0;
}

std::unique_ptr<RecordEngine> makeTestServerEngine(const std::string& name, const RecordShape& shape,
                                                   const Settings&) {
    return makePostgresEngine(latestSchema ? latestSchema->connection() : testServer(), name,
                              shape);
}

}  // namespace meridock::testing
