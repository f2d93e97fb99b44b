#pragma once
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace meridock {

// A connection to a PostgreSQL server through libpq, as the record engine
// uses it. The connection string is libpq's own (keywords or a URI);
// passwords come the libpq way (~/.pgpass, PGPASSFILE, PGPASSWORD) and TLS as
// its sslmode says. Statements are prepared on the first use on a connection
// and kept until it ends; parameters and results travel as bytes (binary
// format), never spliced into the statement text.
class ServerConnection {
  public:
    explicit ServerConnection(std::string connection);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Connects, first dropping a connection there is. False when the server
    // cannot be had, with the reason in reason().
    bool connect();
    bool isConnected() const { return connection_ != nullptr; }
    void disconnect();

    // What became of a statement: Done; Refused by the server (nothing done,
    // the connection is still good, the SQLSTATE says why); Lost with the
    // connection, so that a change may or may not have been committed.
    enum class Outcome { Done, Refused, Lost };

    struct Reply {
        Outcome outcome = Outcome::Lost;
        std::string state;  // the SQLSTATE of a refusal
        std::shared_ptr<pg_result> result;

        int rows() const;
        int changed() const;  // rows an INSERT, UPDATE or DELETE touched
        // Row `row`, column `column` as bytes (empty for NULL).
        std::string_view bytes(int row, int column) const;
        bool boolean(int row, int column) const;
        bool done() const { return outcome == Outcome::Done; }
    };

    // A statement of the engine: `slot` numbers it on the connection (0, 1,
    // ...), so that it is prepared once. Every parameter goes as bytes; an
    // integer parameter is given by int8Parameter.
    Reply run(int slot, const std::string& sql, std::initializer_list<std::string_view> parameters);
    // A statement without parameters, not prepared (set-up statements).
    Reply execute(const std::string& sql);

    // Ends the server processes of connections lost while a statement was
    // under way, as the same account may (pg_terminate_backend), and waits a
    // few seconds at most until they are gone: until then one may still carry
    // its statement out, or commit it. True when they are gone (or no
    // connection was lost); false, with the reason, when that is not known.
    bool endLostBackend();
    // Learns which server process serves this connection (once a
    // connection), so that it can be ended should the connection be lost
    // with a change under way. Asked before the first change, not at the
    // connect: a session that only reads never needs it.
    bool identify();

    // Why the last statement or connection failed, in the server's (or
    // libpq's) words, on one line.
    const std::string& reason() const { return reason_; }

  private:
    Reply replyFor(pg_result* result);

    std::string connectionString_;
    pg_conn* connection_ = nullptr;
    std::vector<bool> prepared_;
    std::string reason_;
    // A server process: its pid and its start in microseconds, which tell it
    // from a later process given the same pid.
    struct Backend {
        std::string pid, started;
    };
    std::optional<Backend> backend_;      // this connection's
    std::vector<Backend> lostBackends_;  // of lost connections, not yet seen gone
};

// An integer as an int8 parameter in binary format.
std::string int8Parameter(long long value);

// The connection string as it may be shown: the settings that say which
// server and database, without any password in it.
std::string shownConnection(std::string_view connection);

}  // namespace meridock
