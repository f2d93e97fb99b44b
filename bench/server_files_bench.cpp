// The client file on a PostgreSQL server through the record file service,
// side by side with the same work done directly with libpq (statements
// prepared once, parameters and results as bytes), on the private server of
// bench/run (scripts/test-server run --durable: every commit synced to the
// disk). 100,000 client records of 260 bytes.
//
// Each phase is one row: its time is the service's, direct_us and
// service_us the cost of one record (or operation) on each side, x_direct
// their ratio. The durable phases take 2,000 changes a side; the rest of the
// file is loaded in one transaction outside the clock.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_office.h"
#include "main/main_program.h"
#include "main/main_screens.h"
#include "office/client_record.h"
#include "services/base/settings.h"
#include "services/files/indexed_file.h"
#include "services/files/postgres_engine.h"
#include "services/files/server_connection.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kRecordLength = 260;
constexpr size_t kKeyLength = 20;
constexpr int kClients = 100000;
constexpr int kPage = 21;
constexpr int kLookups = 10000;
constexpr int kChanges = 2000;
constexpr int kChunk = 250;

// The records, in random key order, and what the phases do with them.
struct Workload {
    std::vector<std::string> records;
    std::vector<std::string> lookups;  // keys
    std::vector<int> rewritten;        // indexes of records rewritten, distinct
    std::vector<int> moved;            // indexes of records whose key changes, distinct

    Workload() {
        std::mt19937 random(1987);
        std::set<std::string> keys;
        const char* surnames[] = {"SMITH",     "JONES",   "GARCIA", "MILLER",   "DAVIS",
                                  "MC DONALD", "O'BRIEN", "NGUYEN", "KOWALSKI", "ZIMMERMAN",
                                  "LEE",       "WALKER",  "HALL",   "YOUNG"};
        while (records.size() < size_t(kClients)) {
            std::string key = std::string(surnames[random() % std::size(surnames)]) + " " +
                              std::to_string(random() % 10000000);
            key.resize(kKeyLength, ' ');
            if (!keys.insert(key).second) continue;
            std::string record = key + "Mr.       " + "Client " + key;
            record.resize(kRecordLength, ' ');
            records.push_back(record);
        }
        for (int i = 0; i < kLookups; ++i)
            lookups.push_back(records[random() % records.size()].substr(0, kKeyLength));
        std::vector<int> order(records.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        std::shuffle(order.begin(), order.end(), random);
        rewritten.assign(order.begin(), order.begin() + kChanges);
        moved.assign(order.begin() + kChanges, order.begin() + 2 * kChanges);
    }
};

const Workload& workload() {
    static const Workload w;
    return w;
}

std::string server() {
    const char* connection = std::getenv("MERIDOCK_TEST_DATABASE");
    return connection ? connection : "";
}

// The schema of this run on the server, dropped at the end.
struct BenchSchema {
    std::string name = "bench_" + std::to_string(getpid());
    std::string connection = server() + " options='-c search_path=" + name + "'";
    BenchSchema() {
        ServerConnection admin(server());
        if (admin.connect()) (void)admin.execute("CREATE SCHEMA " + name);
    }
    ~BenchSchema() {
        ServerConnection admin(server());
        if (admin.connect()) (void)admin.execute("DROP SCHEMA " + name + " CASCADE");
    }
};

BenchSchema& schema() {
    static BenchSchema theSchema;
    return theSchema;
}

std::unique_ptr<RecordEngine> makeBenchEngine(const std::string& name, const RecordShape& shape, const Settings&) {
    return makePostgresEngine(schema().connection, name, shape);
}

const std::string kServiceFile = "SERVICE.DAT";  // the table service_dat

// libpq used directly: a table of the same shape, the natural statement for
// each step, prepared once.
struct Direct {
    PGconn* connection = nullptr;
    explicit Direct() {
        connection = PQconnectdb(schema().connection.c_str());
        PQsetNoticeProcessor(
            connection, [](void*, const char*) {}, nullptr);
        exec("CREATE TABLE IF NOT EXISTS direct (key bytea PRIMARY KEY, record bytea NOT NULL)");
        prepare("insert",
                "INSERT INTO direct (key, record) VALUES ($1, $2) ON CONFLICT (key) DO NOTHING", 2);
        // A start at a key is a keyset search of one row, as the engine's.
        prepare("lookup", "SELECT key, record FROM direct WHERE key >= $1 ORDER BY key LIMIT 1", 1);
        prepare("forward", "SELECT key, record FROM direct WHERE key > $1 ORDER BY key LIMIT 21",
                1);
        prepare("backward",
                "SELECT key, record FROM direct WHERE key < $1 ORDER BY key DESC LIMIT 21", 1);
        prepare("update", "UPDATE direct SET record = $2 WHERE key = $1 AND record = $3", 3);
        prepare("move",
                "WITH removed AS (DELETE FROM direct WHERE key = $1 AND record = $2 RETURNING 1) "
                "INSERT INTO direct (key, record) SELECT $3, $4 FROM removed",
                4);
    }
    ~Direct() { PQfinish(connection); }
    void exec(const char* sql) { PQclear(PQexec(connection, sql)); }
    void prepare(const char* name, const char* sql, int parameters) {
        const Oid bytea = 17;
        Oid types[] = {bytea, bytea, bytea, bytea};
        PQclear(PQprepare(connection, name, sql, parameters, types));
    }
    // Runs a prepared statement: the result, or null when it failed.
    PGresult* run(const char* name, std::initializer_list<std::string_view> parameters) {
        const char* values[4];
        int lengths[4], formats[4];
        int n = 0;
        for (std::string_view p : parameters) {
            values[n] = p.data();
            lengths[n] = int(p.size());
            formats[n++] = 1;
        }
        PGresult* result = PQexecPrepared(connection, name, n, values, lengths, formats, 1);
        ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
        PQclear(result);
        return nullptr;
    }
    bool change(const char* name, std::initializer_list<std::string_view> parameters) {
        PGresult* result = run(name, parameters);
        bool done = result && std::string_view(PQcmdTuples(result)) == "1";
        PQclear(result);
        return done;
    }
    // One page from `key` on; the last row's key goes back in `key`.
    int page(const char* name, std::string& key, std::vector<std::string>& rows) {
        PGresult* result = run(name, {key});
        int n = result ? PQntuples(result) : 0;
        for (int r = 0; r < n; ++r) {
            rows[size_t(r)].assign(PQgetvalue(result, r, 1), size_t(PQgetlength(result, r, 1)));
            key.assign(PQgetvalue(result, r, 0), size_t(PQgetlength(result, r, 0)));
        }
        PQclear(result);
        return n;
    }
};

struct Service {
    const Settings settings;
    IndexedFile file{kServiceFile, settings, kRecordLength, 0, kKeyLength, makeBenchEngine};
    Service() { (void)file.openUpdate(); }
};

// Both tables hold the whole file: what the load phase did not write comes
// in one transaction (COPY into a staging table, then the rows not there
// yet), on both sides, outside the clock.
void completeTables() {
    static bool complete = false;
    if (complete) return;
    { Service s; }
    { Direct d; }
    for (const char* table : {"service_dat", "direct"})
        copyIntoServerTable(schema().connection, table, workload().records);
    complete = true;
}

// Runs a phase on both sides in turns of `chunk` units (which side goes first
// alternates), so that both see the same disk and machine load.
template <typename DirectWork, typename ServiceWork>
void runPhase(benchmark::State& state, int units, int chunk, int itemsPerUnit,
              DirectWork directWork, ServiceWork serviceWork) {
    if (server().empty()) {
        state.SkipWithError("no server: run by bench/run (scripts/test-server run --durable)");
        return;
    }
    double directTotal = 0, serviceTotal = 0;
    for (auto _ : state) {
        auto direct = std::make_unique<Direct>();
        auto service = std::make_unique<Service>();
        double directTime = 0, serviceTime = 0;
        for (int begin = 0, turn = 0; begin < units; begin += chunk, ++turn) {
            int end = std::min(units, begin + chunk);
            for (int side = 0; side < 2; ++side) {
                bool serviceSide = (side + turn) % 2 == 1;
                auto started = Clock::now();
                bool ok = serviceSide ? serviceWork(*service, begin, end)
                                      : directWork(*direct, begin, end);
                double took = std::chrono::duration<double>(Clock::now() - started).count();
                (serviceSide ? serviceTime : directTime) += took;
                if (!ok)
                    state.SkipWithError(serviceSide ? "service side failed" : "direct side failed");
            }
        }
        state.SetIterationTime(serviceTime);
        directTotal += directTime;
        serviceTotal += serviceTime;
    }
    double items = double(state.iterations()) * units * itemsPerUnit;
    state.SetItemsProcessed(int64_t(items));
    state.counters["direct_us"] = directTotal * 1e6 / items;
    state.counters["service_us"] = serviceTotal * 1e6 / items;
    state.counters["x_direct"] = directTotal > 0 ? serviceTotal / directTotal : 0;
}

// ---- 2,000 durable writes into the new tables.
void load(benchmark::State& state) {
    const auto& records = workload().records;
    runPhase(
        state, kChanges, kChunk, 1,
        [&](Direct& d, int begin, int end) {
            for (int i = begin; i < end; ++i)
                if (!d.change("insert",
                              {std::string_view(records[i]).substr(0, kKeyLength), records[i]}))
                    return false;
            return true;
        },
        [&](Service& s, int begin, int end) {
            for (int i = begin; i < end; ++i)
                if (!s.file.write(records[i]).ok()) return false;
            return true;
        });
}

// ---- PgDn through the whole file: start greater than the last key of the
// page, 21 reads; directly, one keyset page a query.
void browse(benchmark::State& state) {
    completeTables();
    std::vector<std::string> rows(kPage);
    runPhase(
        state, 1, 1, kClients,
        [&](Direct& d, int, int) {
            std::string key;
            int total = 0;
            for (int n; (n = d.page("forward", key, rows)) > 0;) total += n;
            return total == kClients;
        },
        [&](Service& s, int, int) { return pageThrough(s.file, true, kPage, kKeyLength) == kClients; });
}

// ---- PgUp from the end to the start.
void pageBack(benchmark::State& state) {
    completeTables();
    std::vector<std::string> rows(kPage);
    runPhase(
        state, 1, 1, kClients,
        [&](Direct& d, int, int) {
            std::string key(kKeyLength, '\xFF');
            int total = 0;
            for (int n; (n = d.page("backward", key, rows)) > 0;) total += n;
            return total == kClients;
        },
        [&](Service& s, int, int) { return pageThrough(s.file, false, kPage, kKeyLength) == kClients; });
}

// ---- 10,000 random reads by key: start equal and read next, as the
// modules do; directly, the same search of one row at the key.
void readEqual(benchmark::State& state) {
    completeTables();
    const auto& keys = workload().lookups;
    std::string record;
    runPhase(
        state, kLookups, 1000, 1,
        [&](Direct& d, int begin, int end) {
            for (int i = begin; i < end; ++i) {
                PGresult* result = d.run("lookup", {keys[i]});
                if (!result || PQntuples(result) != 1) return false;
                record.assign(PQgetvalue(result, 0, 1), size_t(PQgetlength(result, 0, 1)));
                PQclear(result);
            }
            return true;
        },
        [&](Service& s, int begin, int end) {
            for (int i = begin; i < end; ++i)
                if (!s.file.start(IndexedFile::Relation::Equal, keys[i]).ok() ||
                    !s.file.readNext(record).ok())
                    return false;
            return true;
        });
}

// ---- 2,000 durable rewrites, each checked against the record as read.
void rewrite(benchmark::State& state) {
    completeTables();
    const Workload& w = workload();
    std::vector<std::string> directNow, serviceNow;  // what each side holds
    for (int i : w.rewritten) directNow.push_back(w.records[size_t(i)]);
    serviceNow = directNow;
    auto changed = [](const std::string& record) {
        std::string next = record;
        next[100] = next[100] == 'x' ? 'y' : 'x';
        return next;
    };
    runPhase(
        state, kChanges, kChunk, 1,
        [&](Direct& d, int begin, int end) {
            for (int i = begin; i < end; ++i) {
                std::string next = changed(directNow[i]);
                if (!d.change("update",
                              {std::string_view(next).substr(0, kKeyLength), next, directNow[i]}))
                    return false;
                directNow[i] = next;
            }
            return true;
        },
        [&](Service& s, int begin, int end) {
            for (int i = begin; i < end; ++i) {
                std::string next = changed(serviceNow[i]);
                if (!s.file.rewrite(next, serviceNow[i]).ok()) return false;
                serviceNow[i] = next;
            }
            return true;
        });
}

// ---- 2,000 durable changes of key (the record under a new key, the old one
// gone, in one statement).
void keyChange(benchmark::State& state) {
    completeTables();
    const Workload& w = workload();
    int round = 0;
    std::vector<std::string> directNow, serviceNow;
    for (int i : w.moved) directNow.push_back(w.records[size_t(i)]);
    serviceNow = directNow;
    auto renamed = [&](const std::string& record, int i) {
        std::string next = record;
        std::string key =
            record.substr(0, 12) + "~" + std::to_string(round) + "/" + std::to_string(i);
        key.resize(kKeyLength, ' ');
        next.replace(0, kKeyLength, key);
        return next;
    };
    runPhase(
        state, kChanges, kChunk, 1,
        [&](Direct& d, int begin, int end) {
            for (int i = begin; i < end; ++i) {
                std::string next = renamed(directNow[i], i);
                std::string_view old = std::string_view(directNow[i]).substr(0, kKeyLength);
                if (!d.change("move", {old, directNow[i],
                                       std::string_view(next).substr(0, kKeyLength), next}))
                    return false;
                directNow[i] = next;
            }
            return true;
        },
        [&](Service& s, int begin, int end) {
            for (int i = begin; i < end; ++i) {
                std::string next = renamed(serviceNow[i], i);
                if (!s.file.changeKey(next, serviceNow[i]).ok()) return false;
                serviceNow[i] = next;
            }
            return true;
        });
    ++round;
}

// ---- opening the file: a new connection and the check of the table's
// layout; directly, the connection and the same check.
void open(benchmark::State& state) {
    if (server().empty()) {
        state.SkipWithError("no server: run by bench/run");
        return;
    }
    completeTables();
    double directTotal = 0, serviceTotal = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        PGconn* connection = PQconnectdb(schema().connection.c_str());
        PQclear(PQexec(connection,
                       "SELECT record_length FROM meridock_files WHERE name = 'service_dat'"));
        auto between = Clock::now();
        const Settings settings;
        IndexedFile file(kServiceFile, settings, kRecordLength, 0, kKeyLength, makeBenchEngine);
        FileStatus opened = file.openUpdate();
        auto ended = Clock::now();
        PQfinish(connection);
        double service = std::chrono::duration<double>(ended - between).count();
        directTotal += std::chrono::duration<double>(between - started).count();
        serviceTotal += service;
        state.SetIterationTime(service);
        if (!opened.ok()) state.SkipWithError("open");
    }
    double runs = double(state.iterations());
    state.counters["direct_us"] = directTotal * 1e6 / runs;
    state.counters["service_us"] = serviceTotal * 1e6 / runs;
    state.counters["x_direct"] = serviceTotal / directTotal;
}

// ---- meridock from its start to the main menu (in process, on the scripted
// backend) with the office's 100,000 clients on the server, a blank-name
// first client removed by the start-up every time.
void startUpToMainMenu(benchmark::State& state) {
    if (server().empty()) {
        state.SkipWithError("no server: run by bench/run");
        return;
    }
    fs::path folder =
        fs::temp_directory_path() / ("meridock-server-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    {
        std::FILE* config = std::fopen("MERIDOCK.CFG", "wb");
        std::fputs("PRINTER........\r\n", config);
        std::fclose(config);
    }
    Settings settings;
    settings.set("DATABASE", schema().connection);
    {
        IndexedFile clients("MERIDOCK.DAT", settings, client::kLength);
        (void)clients.openUpdate();
        ServerConnection loader(schema().connection);
        if (loader.connect()) {
            (void)loader.execute("BEGIN");
            (void)loader.execute(
                "INSERT INTO meridock_dat SELECT key, record FROM service_dat ON CONFLICT DO "
                "NOTHING");
            (void)loader.execute("COMMIT");
        }
    }
    ClientRecord leftOver;
    leftOver.set(client::kSortKey, "AAAA");
    for (auto _ : state) {
        state.PauseTiming();
        {
            IndexedFile clients("MERIDOCK.DAT", settings, client::kLength);
            (void)clients.openUpdate();
            (void)clients.write(leftOver.bytes);
        }
        BenchServices s;
        s.settings = settings;
        registerMainScreens(s.programs);
        state.ResumeTiming();
        try {
            runMainProgram(s.services);
        } catch (const KeysExhausted&) {
        }
    }
    fs::current_path(fs::temp_directory_path());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

BENCHMARK(load)->Name("server/load")->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(browse)->Name("server/browse")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(pageBack)->Name("server/page_back")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(readEqual)->Name("server/read_equal")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(rewrite)
    ->Name("server/rewrite")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(keyChange)
    ->Name("server/key_change")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(open)->Name("server/open")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(startUpToMainMenu)->Name("server/start_up_to_main_menu")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridock

BENCHMARK_MAIN();
