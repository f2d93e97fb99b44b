#include "services/files/server_connection.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace meridock {
namespace {

// libpq's messages may run over several lines (a hint on the next one, with
// a tab): one line of words for a message line.
std::string oneLine(const char* message) {
    std::string line;
    for (const char* c = message ? message : ""; *c; ++c) {
        bool space = *c == '\n' || *c == '\r' || *c == '\t' || *c == ' ';
        if (space && (line.empty() || line.back() == ' ')) continue;
        line += space ? ' ' : *c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// A value as libpq reads it back: quoted when it holds a space or a quote.
std::string quotedValue(std::string_view value) {
    bool plain = !value.empty() && value.find_first_of(" '\\\t") == std::string_view::npos;
    if (plain) return std::string(value);
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// The server process of a connection, told apart from a later one with the
// same pid by its start (in microseconds, as text: the same on every server).
// The activity function, not the pg_stat_activity view over it: a new
// server process answers it in half the time (no joins to plan).
constexpr const char* kIdentity =
    "SELECT pid, (extract(epoch FROM backend_start) * 1000000)::int8 "
    "FROM pg_stat_get_activity(pg_backend_pid())";
constexpr const char* kEndBackend =
    "SELECT pg_terminate_backend(pid) FROM pg_stat_get_activity($1::int4) "
    "WHERE (extract(epoch FROM backend_start) * 1000000)::int8 = $2::int8";
constexpr const char* kBackendThere =
    "SELECT 1 FROM pg_stat_get_activity($1::int4) "
    "WHERE (extract(epoch FROM backend_start) * 1000000)::int8 = $2::int8";
// How long a lost connection's process is waited for once it was told to end
// (a commit under way finishes first).
constexpr auto kLostBackendWait = std::chrono::seconds(5);

}  // namespace

ServerConnection::ServerConnection(std::string connection)
    : connectionString_(std::move(connection)) {}

ServerConnection::~ServerConnection() { disconnect(); }

void ServerConnection::disconnect() {
    if (connection_) PQfinish(connection_);
    connection_ = nullptr;
    backend_.reset();
    prepared_.clear();
}

bool ServerConnection::connect() {
    disconnect();
    // Our defaults come first, so that the connection string overrides them:
    // a server that does not answer is given up after a while, and a peer
    // that vanished without a word is noticed (TCP keepalives).
    const char* keywords[] = {"connect_timeout",
                              "fallback_application_name",
                              "keepalives_idle",
                              "keepalives_interval",
                              "keepalives_count",
                              "dbname",
                              nullptr};
    const char* values[] = {"10", "meridock", "30", "10", "3", connectionString_.c_str(), nullptr};
    pg_conn* connection = PQconnectdbParams(keywords, values, 1);
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        reason_ = connection ? oneLine(PQerrorMessage(connection)) : "out of memory";
        if (reason_.empty()) reason_ = "the server cannot be reached";
        PQfinish(connection);
        return false;
    }
    // The server's notices ("relation already exists, skipping") would land
    // on the agent's screen through stderr: they are not for the agent.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    connection_ = connection;
    reason_.clear();
    return true;
}

bool ServerConnection::identify() {
    if (backend_) return true;
    Reply identity = execute(kIdentity);
    if (!identity.done()) return false;
    if (identity.rows() != 1) {
        reason_ = "the server did not say which process serves the connection";
        return false;
    }
    backend_ = Backend{std::string(identity.bytes(0, 0)), std::string(identity.bytes(0, 1))};
    return true;
}

bool ServerConnection::endLostBackend() {
    while (!lostBackends_.empty()) {
        if (!connection_) {
            if (reason_.empty()) reason_ = "not connected to the server";
            return false;
        }
        Backend lost = lostBackends_.back();
        const char* values[] = {lost.pid.c_str(), lost.started.c_str()};
        auto ask = [&](const char* sql) {
            return replyFor(PQexecParams(connection_, sql, 2, nullptr, values, nullptr, nullptr, 0));
        };
        // Another account's process may not be ended: it is waited for all the same.
        if (ask(kEndBackend).outcome == Outcome::Lost) return false;
        auto deadline = std::chrono::steady_clock::now() + kLostBackendWait;
        for (Reply left = ask(kBackendThere); left.rows() > 0 || !left.done(); left = ask(kBackendThere)) {
            if (!left.done()) return false;
            if (std::chrono::steady_clock::now() > deadline) {
                reason_ = "the server is still at work on a change sent before the connection was lost";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        lostBackends_.pop_back();
    }
    return true;
}

ServerConnection::Reply ServerConnection::replyFor(pg_result* result) {
    Reply reply;
    reply.result = std::shared_ptr<pg_result>(result, PQclear);
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        reply.outcome = Outcome::Done;
        return reply;
    }
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    reply.state = state ? state : "";
    reason_ = oneLine(result ? PQresultErrorMessage(result) : PQerrorMessage(connection_));
    if (reason_.empty()) reason_ = oneLine(PQerrorMessage(connection_));
    if (reason_.empty()) reason_ = "the connection to the server was lost";
    // The server gives every refusal a SQLSTATE; an error without one is
    // libpq's own, when the connection broke (the connection may still look
    // good: libpq marks it bad later). Class 08 is a connection failure, and
    // 57P01-57P05 say the server is going away, the connection with it.
    bool lost = !result || reply.state.empty() || PQstatus(connection_) != CONNECTION_OK ||
                reply.state.starts_with("08") || reply.state.starts_with("57P");
    reply.outcome = lost ? Outcome::Lost : Outcome::Refused;
    if (lost) {
        if (backend_) lostBackends_.push_back(*backend_);
        disconnect();
    }
    return reply;
}

ServerConnection::Reply ServerConnection::run(int slot, const std::string& sql,
                                              std::initializer_list<std::string_view> parameters) {
    if (!connection_) {
        if (reason_.empty()) reason_ = "not connected to the server";
        return Reply{};
    }
    std::string name = "meridock_" + std::to_string(slot);
    if (size_t(slot) >= prepared_.size()) prepared_.resize(slot + 1, false);
    if (!prepared_[slot]) {
        Reply prepared = replyFor(PQprepare(connection_, name.c_str(), sql.c_str(), 0, nullptr));
        if (!prepared.done()) return prepared;
        prepared_[slot] = true;
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (std::string_view parameter : parameters) {
        values.push_back(parameter.data());
        lengths.push_back(int(parameter.size()));
        formats.push_back(1);
    }
    return replyFor(PQexecPrepared(connection_, name.c_str(), int(values.size()), values.data(),
                                   lengths.data(), formats.data(), 1));
}

ServerConnection::Reply ServerConnection::execute(const std::string& sql) {
    if (!connection_) {
        if (reason_.empty()) reason_ = "not connected to the server";
        return Reply{};
    }
    return replyFor(PQexec(connection_, sql.c_str()));
}

int ServerConnection::Reply::rows() const { return result ? PQntuples(result.get()) : 0; }

int ServerConnection::Reply::changed() const {
    const char* count = result ? PQcmdTuples(result.get()) : "";
    return *count ? std::atoi(count) : 0;
}

std::string_view ServerConnection::Reply::bytes(int row, int column) const {
    pg_result* r = result.get();
    if (PQgetisnull(r, row, column)) return {};
    return {PQgetvalue(r, row, column), size_t(PQgetlength(r, row, column))};
}

bool ServerConnection::Reply::boolean(int row, int column) const {
    std::string_view value = bytes(row, column);
    return !value.empty() && value[0] != 0;  // binary bool: one byte
}

std::string int8Parameter(long long value) {
    std::string bytes(8, '\0');
    auto bits = uint64_t(value);
    for (int n = 7; n >= 0; --n, bits >>= 8) bytes[n] = char(bits & 0xFF);
    return bytes;
}

std::string shownConnection(std::string_view connection) {
    char* error = nullptr;
    std::string text(connection);
    PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
    if (!options) {
        PQfreemem(error);
        return "(a connection string that cannot be read)";
    }
    std::string shown;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        std::string_view keyword = option->keyword;
        if (!option->val || keyword == "password" || keyword == "sslpassword") continue;
        if (!shown.empty()) shown += ' ';
        shown += keyword;
        shown += '=';
        shown += quotedValue(option->val);
    }
    PQconninfoFree(options);
    return shown;
}

}  // namespace meridock
