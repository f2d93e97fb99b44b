#include "services/files/postgres_engine.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "services/files/server_connection.h"

namespace meridock {
namespace {

using Clock = std::chrono::steady_clock;
using Outcome = ServerConnection::Outcome;
using Reply = ServerConnection::Reply;
using Direction = RecordEngine::Direction;

// The version of the tables' shape, kept beside each file's record layout.
constexpr long long kSchemaVersion = 1;
// Serialises the first open of a file across sessions ("MDIX").
constexpr const char* kCreationLock = "SELECT pg_advisory_xact_lock(1296255320)";
// Rows a page. A search past a key (PgDn and PgUp start past the row shown
// last) fetches a browse page and more, so that paging on costs at most one
// round trip; a search at a key (a start equal: a lookup, mostly) fetches
// that row alone. Reading on fetches at least a browse page, doubling up to
// the largest.
constexpr long long kLookupRows = 1;
constexpr long long kFirstPageRows = 32;
constexpr long long kLargestPageRows = 512;
// Rows read ahead are the file as it was when they were fetched: after this
// long they are fetched again.
constexpr auto kReadAheadLifetime = std::chrono::milliseconds(500);

// SQLSTATEs turn into statuses here and nowhere else.
FileStatus statusFor(std::string_view state) {
    auto is = [&](std::string_view prefix) { return state.starts_with(prefix); };
    if (state.empty() || is("08") || is("57P")) return status::kUnreachable;
    if (is("40") || is("55P03") || is("57014"))
        return status::kLocked;  // deadlock, lock or time limit
    if (is("42501"))
        return status::kIoError;  // no right to the table: as a file that may not be written
    if (is("42") || is("XX") || is("22") || is("0A"))
        return status::kDamaged;  // a table not as ours
    return status::kIoError;      // a full disk (53), a read-only server (25006), ...
}

// The statements of an engine, by slot on its connection; "@" stands for the
// quoted table name (never a value: values are parameters).
enum Slot : int {
    kForwardFrom,
    kForwardAfter,
    kBackwardFrom,
    kBackwardBefore,
    kLookup,
    kInsert,
    kUpdate,
    kUpdateAsRead,
    kRemove,
    kRemoveAsRead,
    kChangeKey,
    kLayoutCheck,
    kRegister,
    kSlots
};

struct StatementText {
    Slot slot;
    const char* sql;
};

constexpr StatementText kStatements[] = {
    // A search at a key fetches one row (the planner does best with a
    // constant limit); a search past a key fetches a page.
    {kForwardFrom, "SELECT key, record FROM @ WHERE key >= $1::bytea ORDER BY key LIMIT 1"},
    {kForwardAfter, "SELECT key, record FROM @ WHERE key > $1::bytea ORDER BY key LIMIT $2::int8"},
    {kBackwardFrom, "SELECT key, record FROM @ WHERE key <= $1::bytea ORDER BY key DESC LIMIT 1"},
    {kBackwardBefore,
     "SELECT key, record FROM @ WHERE key < $1::bytea ORDER BY key DESC LIMIT $2::int8"},
    {kLookup, "SELECT record FROM @ WHERE key = $1::bytea"},
    {kInsert,
     "INSERT INTO @ (key, record) VALUES ($1::bytea, $2::bytea) ON CONFLICT (key) DO NOTHING"},
    {kUpdate, "UPDATE @ SET record = $2::bytea WHERE key = $1::bytea"},
    // The check and the change in one statement: made, and whether the key
    // was there at all (so that a refusal says "51" or "23").
    {kUpdateAsRead,
     "WITH changed AS (UPDATE @ SET record = $2::bytea WHERE key = $1::bytea "
     "AND record = $3::bytea RETURNING 1) "
     "SELECT EXISTS (SELECT 1 FROM changed), EXISTS (SELECT 1 FROM @ WHERE key = $1::bytea)"},
    {kRemove, "DELETE FROM @ WHERE key = $1::bytea"},
    {kRemoveAsRead,
     "WITH removed AS (DELETE FROM @ WHERE key = $1::bytea AND record = $2::bytea "
     "RETURNING 1) "
     "SELECT EXISTS (SELECT 1 FROM removed), EXISTS (SELECT 1 FROM @ WHERE key = $1::bytea)"},
    // The old key goes only as read, and the new one comes only with it; a
    // new key that is taken fails the whole statement (unique violation).
    {kChangeKey,
     "WITH removed AS (DELETE FROM @ WHERE key = $1::bytea AND record = $2::bytea "
     "RETURNING 1), "
     "added AS (INSERT INTO @ (key, record) SELECT $3::bytea, $4::bytea FROM removed "
     "RETURNING 1) "
     "SELECT EXISTS (SELECT 1 FROM added), EXISTS (SELECT 1 FROM @ WHERE key = $1::bytea)"},
    {kLayoutCheck,
     "SELECT record_length = $2::int8 AND key_offset = $3::int8 AND key_length = $4::int8 "
     "AND schema_version = $5::int8 FROM meridock_files WHERE name = $1::text"},
    {kRegister,
     "INSERT INTO meridock_files (name, record_length, key_offset, key_length, schema_version) "
     "VALUES ($1::text, $2::int8, $3::int8, $4::int8, $5::int8) ON CONFLICT (name) DO NOTHING"},
};

constexpr const char* kCreateRegistry =
    "CREATE TABLE IF NOT EXISTS meridock_files (name text PRIMARY KEY, record_length integer NOT "
    "NULL, "
    "key_offset integer NOT NULL, key_length integer NOT NULL, schema_version integer NOT NULL)";
constexpr const char* kCreateTable =
    "CREATE TABLE @ (key bytea PRIMARY KEY, record bytea NOT NULL)";

std::string withTable(std::string_view sql, const std::string& quotedTable) {
    std::string text;
    for (char c : sql) {
        if (c == '@')
            text += quotedTable;
        else
            text += c;
    }
    return text;
}

class PostgresEngine final : public RecordEngine {
  public:
    PostgresEngine(const std::string& connection, const std::string& name, const RecordShape& shape)
        : connection_(connection), table_(tableNameFor(name)), shape_(shape) {
        std::string quoted = "\"" + table_ + "\"";  // only [a-z0-9_]: nothing to escape
        for (const StatementText& statement : kStatements)
            sql_[statement.slot] = withTable(statement.sql, quoted);
        createTable_ = withTable(kCreateTable, quoted);
    }

    FileStatus open() override;
    FileStatus close() override {
        dropReadAhead();
        unsettled_.reset();
        connection_.disconnect();
        return status::kSuccess;
    }
    FileStatus seek(Direction direction, bool including, std::string_view key,
                    std::string& foundKey, std::string& record) override;
    FileStatus read(std::string_view key, std::string& record) override;
    FileStatus write(std::string_view key, std::string_view record) override {
        return change(
            {Change::Kind::Write, std::string(key), std::string(record), std::nullopt, {}});
    }
    FileStatus rewrite(std::string_view key, std::string_view record,
                       std::optional<std::string_view> asRead) override {
        return change(
            {Change::Kind::Rewrite, std::string(key), std::string(record), copied(asRead), {}});
    }
    FileStatus remove(std::string_view key, std::optional<std::string_view> asRead) override {
        return change({Change::Kind::Remove, std::string(key), {}, copied(asRead), {}});
    }
    FileStatus changeKey(std::string_view oldKey, std::string_view asRead, std::string_view newKey,
                         std::string_view record) override {
        return change({Change::Kind::ChangeKey, std::string(oldKey), std::string(record),
                       std::string(asRead), std::string(newKey)});
    }
    const std::string& reason() const override { return reason_; }

  private:
    // A change as it was asked for; kept while its outcome is not known.
    struct Change {
        enum class Kind { Write, Rewrite, Remove, ChangeKey } kind;
        std::string key;  // the old key of a change of key
        std::string record;
        std::optional<std::string> asRead;
        std::string newKey;
        bool operator==(const Change&) const = default;
    };

    static std::optional<std::string> copied(std::optional<std::string_view> text) {
        return text ? std::optional<std::string>(*text) : std::nullopt;
    }

    Reply run(Slot slot, std::initializer_list<std::string_view> parameters) {
        return connection_.run(slot, sql_[slot], parameters);
    }
    Reply query(Slot slot, std::initializer_list<std::string_view> parameters);
    FileStatus failure(const Reply& reply) {
        reason_ = connection_.reason();
        return reply.outcome == Outcome::Lost ? status::kUnreachable : statusFor(reply.state);
    }
    FileStatus unreachable() {
        reason_ = connection_.reason();
        return status::kUnreachable;
    }
    FileStatus checkLayout();
    FileStatus create();
    std::vector<std::string> layoutParameters() const {
        return {table_, int8Parameter(shape_.recordLength), int8Parameter(shape_.keyOffset),
                int8Parameter(shape_.keyLength), int8Parameter(kSchemaVersion)};
    }

    FileStatus change(const Change& change);
    bool readyForChange(bool& fresh);
    Reply runChange(const Change& change);
    FileStatus statusOf(const Change& change, const Reply& reply);
    std::optional<bool> isOnFile(const Change& change);

    FileStatus fetch(Direction direction, bool including, std::string_view key, long long rows);
    void dropReadAhead() {
        ahead_.clear();
        next_ = 0;
        aheadValid_ = false;
    }

    ServerConnection connection_;
    std::string table_;
    RecordShape shape_;
    std::string sql_[kSlots];
    std::string createTable_;
    std::string reason_;
    std::optional<Change> unsettled_;

    // Rows fetched in one direction: ahead_[next_ - 1] is the row handed out
    // last (its key aheadLast_), ahead_[next_...] follow it in that
    // direction; `aheadComplete_`: the fetch reached the end of the file.
    struct Row {
        std::string key, record;
    };
    std::vector<Row> ahead_;
    size_t next_ = 0;
    bool aheadValid_ = false;
    bool aheadComplete_ = false;
    Direction aheadDirection_ = Direction::Forward;
    std::string aheadLast_;
    long long pageRows_ = kFirstPageRows;
    Clock::time_point aheadTime_{};
};

// A statement that changes nothing: when the connection was lost, once more
// on a new one.
Reply PostgresEngine::query(Slot slot, std::initializer_list<std::string_view> parameters) {
    bool fresh = false;
    if (!connection_.isConnected()) {
        if (!connection_.connect()) return Reply{};
        fresh = true;
    }
    Reply reply = run(slot, parameters);
    if (reply.outcome == Outcome::Lost && !fresh && connection_.connect())
        reply = run(slot, parameters);
    return reply;
}

FileStatus PostgresEngine::open() {
    if (!connection_.connect()) return unreachable();
    FileStatus fits = checkLayout();
    if (fits == status::kNoRecord) fits = create();
    if (!fits.ok()) connection_.disconnect();
    return fits;
}

// "00" the file's table is there in our layout, "23" it is not there yet.
FileStatus PostgresEngine::checkLayout() {
    std::vector<std::string> p = layoutParameters();
    Reply reply = run(kLayoutCheck, {p[0], p[1], p[2], p[3], p[4]});
    if (reply.outcome == Outcome::Refused && reply.state == "42P01")
        return status::kNoRecord;  // no registry
    if (!reply.done()) return failure(reply);
    if (reply.rows() == 0) return status::kNoRecord;
    if (reply.boolean(0, 0)) return status::kSuccess;
    reason_ = "the table " + table_ + " holds records of another layout";
    return status::kDamaged;
}

// Makes the registry and the file's table in one transaction; "05", or "00"
// when another session made them first.
FileStatus PostgresEngine::create() {
    std::vector<std::string> p = layoutParameters();
    Reply reply = connection_.execute("BEGIN");
    if (reply.done()) reply = connection_.execute(kCreationLock);
    if (reply.done()) reply = connection_.execute(kCreateRegistry);
    bool registered = false;
    if (reply.done()) {
        reply = run(kRegister, {p[0], p[1], p[2], p[3], p[4]});
        registered = reply.done() && reply.changed() == 1;
    }
    if (reply.done() && registered) reply = connection_.execute(createTable_);
    if (reply.done()) reply = connection_.execute("COMMIT");
    if (!reply.done()) {
        FileStatus failed = failure(reply);
        if (connection_.isConnected()) (void)connection_.execute("ROLLBACK");
        return failed;
    }
    if (!registered) return checkLayout();
    return status::kCreated;
}

// Fetches the rows at (`including`: one row) or past the key in the direction.
FileStatus PostgresEngine::fetch(Direction direction, bool including, std::string_view key,
                                 long long rows) {
    bool forward = direction == Direction::Forward;
    if (including) rows = kLookupRows;
    std::string limit = int8Parameter(rows);
    Reply reply = including ? query(forward ? kForwardFrom : kBackwardFrom, {key})
                            : query(forward ? kForwardAfter : kBackwardBefore, {key, limit});
    dropReadAhead();
    if (!reply.done()) return failure(reply);
    ahead_.resize(size_t(reply.rows()));
    for (int n = 0; n < reply.rows(); ++n) {
        ahead_[n].key.assign(reply.bytes(n, 0));
        ahead_[n].record.assign(reply.bytes(n, 1));
    }
    aheadValid_ = true;
    aheadComplete_ = reply.rows() < rows;
    aheadDirection_ = direction;
    pageRows_ = rows;
    aheadTime_ = Clock::now();
    return status::kSuccess;
}

FileStatus PostgresEngine::seek(Direction direction, bool including, std::string_view key,
                                std::string& foundKey, std::string& record) {
    // From the rows fetched when the read goes on from the row handed out
    // last (that row again, or the next one), else a new fetch.
    bool onLast = aheadValid_ && next_ > 0 && direction == aheadDirection_ && key == aheadLast_ &&
                  Clock::now() - aheadTime_ < kReadAheadLifetime;
    if (onLast && including) {
        const Row& row = ahead_[next_ - 1];
        foundKey = row.key;
        record = row.record;
        return status::kSuccess;
    }
    FileStatus fetched = status::kSuccess;
    if (!onLast)
        fetched = fetch(direction, including, key, kFirstPageRows);
    else if (next_ == ahead_.size() && !aheadComplete_)
        fetched = fetch(direction, false, key,
                        std::clamp(pageRows_ * 2, kFirstPageRows, kLargestPageRows));
    if (!fetched.ok()) return fetched;
    if (next_ == ahead_.size()) {
        dropReadAhead();  // the end: the next read looks again
        return status::kEndOfFile;
    }
    const Row& row = ahead_[next_++];
    foundKey = row.key;
    record = row.record;
    aheadLast_ = row.key;
    return status::kSuccess;
}

FileStatus PostgresEngine::read(std::string_view key, std::string& record) {
    Reply reply = query(kLookup, {key});
    if (!reply.done()) return failure(reply);
    if (reply.rows() == 0) return status::kNoRecord;
    record.assign(reply.bytes(0, 0));
    return status::kSuccess;
}

Reply PostgresEngine::runChange(const Change& c) {
    switch (c.kind) {
        case Change::Kind::Write:
            return run(kInsert, {c.key, c.record});
        case Change::Kind::Rewrite:
            return c.asRead ? run(kUpdateAsRead, {c.key, c.record, *c.asRead})
                            : run(kUpdate, {c.key, c.record});
        case Change::Kind::Remove:
            return c.asRead ? run(kRemoveAsRead, {c.key, *c.asRead}) : run(kRemove, {c.key});
        case Change::Kind::ChangeKey:
            return run(kChangeKey, {c.key, *c.asRead, c.newKey, c.record});
    }
    return Reply{};
}

FileStatus PostgresEngine::statusOf(const Change& c, const Reply& reply) {
    if (reply.outcome == Outcome::Refused && reply.state == "23505") return status::kDuplicateKey;
    if (!reply.done()) return failure(reply);
    bool checked = c.asRead.has_value();
    if (c.kind == Change::Kind::Write)
        return reply.changed() == 1 ? status::kSuccess : status::kDuplicateKey;
    if (!checked) return reply.changed() == 1 ? status::kSuccess : status::kNoRecord;
    if (reply.rows() != 1) return status::kDamaged;
    if (reply.boolean(0, 0)) return status::kSuccess;
    return reply.boolean(0, 1) ? status::kChangedMeanwhile : status::kNoRecord;
}

// Whether the server holds what the change would have made; nothing when it
// cannot be asked.
std::optional<bool> PostgresEngine::isOnFile(const Change& c) {
    auto stored = [&](const std::string& key) -> std::optional<std::optional<std::string>> {
        Reply reply = run(kLookup, {key});
        if (!reply.done()) return std::nullopt;
        if (reply.rows() == 0) return std::optional<std::string>();
        return std::optional<std::string>(std::string(reply.bytes(0, 0)));
    };
    auto now = stored(c.key);
    if (!now) return std::nullopt;
    switch (c.kind) {
        case Change::Kind::Write:
        case Change::Kind::Rewrite:
            return *now == c.record;
        case Change::Kind::Remove:
            return !now->has_value();
        case Change::Kind::ChangeKey: {
            if (now->has_value()) return false;
            auto moved = stored(c.newKey);
            if (!moved) return std::nullopt;
            return *moved == c.record;
        }
    }
    return false;
}

// Connected (`fresh`: anew), and no lost connection's process is still at
// a change: whatever it was doing is over before anything is looked up or
// changed. False when the server cannot be had or such a process stays.
bool PostgresEngine::readyForChange(bool& fresh) {
    if (!connection_.isConnected()) {
        if (!connection_.connect()) return false;
        fresh = true;
    }
    if (connection_.endLostBackend() && connection_.identify()) return true;
    // The connection went meanwhile, with nothing changed on it: once more.
    if (fresh || connection_.isConnected() || !connection_.connect()) return false;
    fresh = true;
    return connection_.endLostBackend() && connection_.identify();
}

FileStatus PostgresEngine::change(const Change& c) {
    dropReadAhead();  // reads after a change see it
    bool fresh = false;
    if (!readyForChange(fresh)) {
        if (unsettled_ && !(*unsettled_ == c)) unsettled_.reset();  // c was not sent
        return unreachable();
    }
    if (unsettled_) {
        // The same change asked again after its reply was lost: look first.
        if (*unsettled_ == c) {
            std::optional<bool> there = isOnFile(c);
            if (!there) return unreachable();
            if (*there) {
                unsettled_.reset();
                return status::kSuccess;
            }
        }
        unsettled_.reset();
    }
    Reply reply = runChange(c);
    if (reply.outcome != Outcome::Lost) return statusOf(c, reply);

    // The reply was lost with the connection: the change may have been made.
    unsettled_ = c;
    if (fresh || !connection_.connect() || !connection_.endLostBackend() ||
        !connection_.identify()) return unreachable();
    std::optional<bool> there = isOnFile(c);
    if (!there) return unreachable();
    unsettled_.reset();
    if (*there) return status::kSuccess;
    reply = runChange(c);
    if (reply.outcome != Outcome::Lost) return statusOf(c, reply);
    unsettled_ = c;
    return unreachable();
}

}  // namespace

std::string tableNameFor(std::string_view name) {
    std::string table;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            table += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            table += c;
        else
            table += '_';
    }
    if (table.empty()) table = "_";
    return table.substr(0, 63);  // the server's longest name
}

std::unique_ptr<RecordEngine> makePostgresEngine(const std::string& connection,
                                                 const std::string& name,
                                                 const RecordShape& shape) {
    return std::make_unique<PostgresEngine>(connection, name, shape);
}

}  // namespace meridock
