// The client file through the record file service, side by side with the
// same work done directly on SQLite with prepared statements, at the same
// durability (WAL, synchronous=FULL, each change its own transaction), and
// with the file shared as the service shares it (no transaction left open
// between operations, a memory map). A third side does the same on SQLite
// held by one program alone (exclusive locking), which is what sharing
// costs. 100,000 client records of 260 bytes with surname keys.
//
// Each phase is one row: its time is the service's (the CPU column counts
// every side), direct_us, exclusive_us and service_us the cost of one record
// (or one operation) on each side, x_direct and x_exclusive the service's
// ratio to each. Later phases work on the files the load made.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_office.h"
#include "services/files/indexed_file.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kRecordLength = 260;
constexpr size_t kKeyLength = 20;
constexpr int kClients = 100000;
constexpr int kPage = 21;
constexpr int kLookups = 10000;

const char* const kSurnames[] = {
    "SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "GARCIA", "MILLER", "DAVIS", "RODRIGUEZ",
    "MARTINEZ", "HERNANDEZ", "LOPEZ", "GONZALEZ", "WILSON", "ANDERSON", "THOMAS", "TAYLOR", "MOORE",
    "JACKSON", "MARTIN", "LEE", "PEREZ", "THOMPSON", "WHITE", "HARRIS", "SANCHEZ", "CLARK", "RAMIREZ",
    "LEWIS", "ROBINSON", "WALKER", "YOUNG", "ALLEN", "KING", "WRIGHT", "SCOTT", "TORRES", "NGUYEN",
    "HILL", "FLORES", "GREEN", "ADAMS", "NELSON", "BAKER", "HALL", "RIVERA", "CAMPBELL", "MITCHELL",
    "CARTER", "ROBERTS", "GOMEZ", "PHILLIPS", "EVANS", "TURNER", "DIAZ", "PARKER", "CRUZ", "EDWARDS",
    "COLLINS", "REYES", "STEWART", "MORRIS", "MORALES", "MURPHY", "COOK", "ROGERS", "GUTIERREZ",
    "ORTIZ", "MORGAN", "COOPER", "PETERSON", "BAILEY", "REED", "KELLY", "HOWARD", "RAMOS", "KIM",
    "COX", "WARD", "RICHARDSON", "WATSON", "BROOKS", "CHAVEZ", "WOOD", "JAMES", "BENNETT", "GRAY",
    "MENDOZA", "RUIZ", "HUGHES", "PRICE", "ALVAREZ", "CASTILLO", "SANDERS", "PATEL", "MYERS", "LONG",
    "ROSS", "FOSTER", "JIMENEZ", "MC DONALD", "MCDONALD", "O'BRIEN", "VAN DYKE", "DE LA CRUZ",
    "SCHWARTZENBERGER", "OKAFOR", "KOWALSKI", "NAKAMURA", "FITZGERALD", "ABERNATHY", "ZIMMERMAN"};
const char* const kFirstNames[] = {
    "JAMES", "MARY", "ROBERT", "PATRICIA", "JOHN", "JENNIFER", "MICHAEL", "LINDA", "DAVID",
    "ELIZABETH", "WILLIAM", "BARBARA", "RICHARD", "SUSAN", "JOSEPH", "JESSICA", "THOMAS", "SARAH",
    "CHARLES", "KAREN", "CHRISTOPHER", "LISA", "DANIEL", "NANCY", "MATTHEW", "BETTY", "ANTHONY",
    "MARGARET", "MARK", "SANDRA", "DONALD", "ASHLEY", "STEVEN", "KIMBERLY", "PAUL", "EMILY", "ANDREW",
    "DONNA", "JOSHUA", "MICHELLE", "KENNETH", "CAROL", "KEVIN", "AMANDA", "BRIAN", "DOROTHY",
    "GEORGE", "MELISSA", "TIMOTHY", "DEBORAH", "RONALD", "STEPHANIE", "EDWARD", "REBECCA", "JASON",
    "SHARON", "JEFFREY", "LAURA", "RYAN", "CYNTHIA", "JACOB", "KATHLEEN", "GARY", "AMY", "NICHOLAS",
    "ANGELA", "ERIC", "SHIRLEY", "JONATHAN", "ANNA", "STEPHEN", "BRENDA", "LARRY", "PAMELA", "JUSTIN",
    "EMMA", "SCOTT", "NICOLE", "BRANDON", "HELEN"};
const char* const kCities[] = {"SPRINGFIELD", "RIVERSIDE", "FRANKLIN", "GREENVILLE", "BRISTOL",
                               "CLINTON", "FAIRVIEW", "SALEM", "MADISON", "GEORGETOWN"};

std::string padded(std::string_view text, size_t length) {
    std::string out(text.substr(0, std::min(text.size(), length)));
    out.resize(length, ' ');
    return out;
}

std::string capitalized(std::string_view word) {
    std::string out(word);
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z' && out[i - 1] != ' ' && out[i - 1] != '\'') out[i] += 32;
    return out;
}

// A client record laid out as the client file holds it: SORT-KEY, title,
// name, suffix, salutation, two address lines, city, state, zip, phones,
// comment, birth date, record type.
std::string clientRecord(const std::string& key, const std::string& surname, const std::string& first,
                         char initial, std::mt19937& random) {
    std::string name = capitalized(first) + " " + initial + ". " + capitalized(surname);
    std::string r;
    r += key;
    r += padded(random() % 2 ? "Mr." : "Ms.", 10);
    r += padded(name, 30);
    r += padded(random() % 10 == 0 ? "Jr." : "", 12);
    r += padded(capitalized(first), 20);
    r += padded(std::to_string(100 + random() % 9900) + " Main Street", 30);
    r += padded(random() % 4 == 0 ? "Apt. " + std::to_string(1 + random() % 40) : "", 30);
    r += padded(capitalized(kCities[random() % std::size(kCities)]), 20);
    r += "IL";
    r += padded(std::to_string(60000 + random() % 9999), 10);
    r += padded("555-" + std::to_string(1000 + random() % 9000), 12);
    r += padded("555-" + std::to_string(1000 + random() % 9000), 12);
    r += padded("Term life, renewal in spring", 30);
    r += padded("0415" + std::to_string(40 + random() % 50), 20);
    r += "  ";
    return r;
}

// The workload, the same for both sides.
struct Workload {
    std::vector<std::string> records;     // in load order (random key order)
    std::vector<std::string> lookups;     // keys of the start-equal reads
    std::vector<std::string> rewrites;    // records with a changed body
    std::vector<std::string> newRecords;  // key changes: the record under its new key
    std::vector<std::string> oldKeys;     // ... and the key it leaves

    Workload() {
        std::mt19937 random(1987);
        std::set<std::string> keys;
        while (records.size() < size_t(kClients)) {
            std::string surname = kSurnames[random() % std::size(kSurnames)];
            std::string first = kFirstNames[random() % std::size(kFirstNames)];
            char initial = char('A' + random() % 26);
            std::string key = padded(surname + " " + first + " " + initial, kKeyLength);
            if (!keys.insert(key).second) {
                key = padded(surname + " " + first.substr(0, 1) + initial + std::to_string(random() % 1000), kKeyLength);
                if (!keys.insert(key).second) continue;
            }
            records.push_back(clientRecord(key, surname, first, initial, random));
        }
        std::vector<size_t> order(records.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        for (int i = 0; i < kLookups; ++i) {
            lookups.push_back(records[random() % records.size()].substr(0, kKeyLength));
            std::string changed = records[random() % records.size()];
            changed.replace(208, 30, padded("Rewritten " + std::to_string(i), 30));
            rewrites.push_back(changed);
            // Distinct records change key: '~' sorts after every letter, so
            // the new keys are new.
            const std::string& moving = records[order[size_t(i)]];
            std::string renamed = moving;
            renamed.replace(0, kKeyLength, padded(moving.substr(0, 14) + "~" + std::to_string(i), kKeyLength));
            newRecords.push_back(renamed);
            oldKeys.push_back(moving.substr(0, kKeyLength));
        }
    }
};

const Workload& workload() {
    static const Workload w;
    return w;
}

fs::path benchFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / ("meridock-files-bench-" + std::to_string(getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

const std::string kServiceFile = "SERVICE.DAT";
const std::string kDirectFile = "DIRECT.DB";
const std::string kExclusiveFile = "EXCLUSIVE.DB";

// Direct SQLite: the same table, pragmas and statements as a plain program
// would use them, shared or held alone.
struct Direct {
    sqlite3* db = nullptr;
    sqlite3_stmt *insert = nullptr, *update = nullptr, *remove = nullptr, *lookup = nullptr,
                 *forward = nullptr, *backward = nullptr;

    Direct(bool create, bool exclusive) {
        fs::path path = benchFolder() / (exclusive ? kExclusiveFile : kDirectFile);
        if (create) fs::remove(path);
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_exec(db,
                     exclusive ? "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL; PRAGMA cache_size=-16384;"
                                 "PRAGMA journal_mode=WAL;"
                               : "PRAGMA synchronous=FULL; PRAGMA cache_size=-16384; PRAGMA mmap_size=1073741824;"
                                 "PRAGMA journal_mode=WAL;",
                     nullptr, nullptr, nullptr);
        if (create)
            sqlite3_exec(db, "CREATE TABLE records(key BLOB PRIMARY KEY, record BLOB) WITHOUT ROWID", nullptr,
                         nullptr, nullptr);
        sqlite3_exec(db, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr);
        prepare(&insert, "INSERT INTO records(key, record) VALUES(?1, ?2)");
        prepare(&update, "UPDATE records SET record = ?2 WHERE key = ?1");
        prepare(&remove, "DELETE FROM records WHERE key = ?1");
        prepare(&lookup, "SELECT record FROM records WHERE key = ?1");
        prepare(&forward, "SELECT key, record FROM records WHERE key > ?1 ORDER BY key");
        prepare(&backward, "SELECT key, record FROM records WHERE key < ?1 ORDER BY key DESC");
    }
    ~Direct() {
        for (sqlite3_stmt* s : {insert, update, remove, lookup, forward, backward}) sqlite3_finalize(s);
        sqlite3_close(db);
    }
    void prepare(sqlite3_stmt** statement, const char* sql) {
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    }
    bool change(sqlite3_stmt* statement, std::string_view key, std::string_view record) {
        sqlite3_bind_blob(statement, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (!record.empty()) sqlite3_bind_blob(statement, 2, record.data(), int(record.size()), SQLITE_STATIC);
        bool done = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_reset(statement);
        return done;
    }
    // Up to one page of rows from a scan starting at `key`; the key of the
    // last row read goes back in `key`.
    int page(sqlite3_stmt* scan, std::string& key, std::vector<std::string>& rows) {
        sqlite3_bind_blob(scan, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        int n = 0;
        while (n < kPage && sqlite3_step(scan) == SQLITE_ROW) {
            rows[size_t(n)].assign(static_cast<const char*>(sqlite3_column_blob(scan, 1)),
                                   size_t(sqlite3_column_bytes(scan, 1)));
            key.assign(static_cast<const char*>(sqlite3_column_blob(scan, 0)), size_t(sqlite3_column_bytes(scan, 0)));
            ++n;
        }
        sqlite3_reset(scan);
        return n;
    }
};

struct Service {
    IndexedFile file{kServiceFile, kDefaults, kRecordLength};
    explicit Service(bool create) {
        if (create) fs::remove(benchFolder() / kServiceFile);
        if (!file.openUpdate().ok())
            throw std::runtime_error("cannot open " + std::string(kServiceFile));
    }
};

// A phase run on its own (a filtered run) finds the files loaded: when the
// load has not made them, they are loaded here in one transaction each.
void prepareFiles() {
    fs::path service = benchFolder() / kServiceFile, direct = benchFolder() / kDirectFile,
             exclusive = benchFolder() / kExclusiveFile;
    if (fs::exists(service) && fs::exists(direct) && fs::exists(exclusive)) return;
    { Direct d(true, false); }
    { Direct e(true, true); }
    { Service s(true); }
    for (const fs::path& path : {service, direct, exclusive}) insertRecords(path, workload().records);
}

// The sides of a phase, opened outside the clock.
struct Sides {
    Direct direct, exclusive;
    Service service;
    explicit Sides(bool create) : direct(create, false), exclusive(create, true), service(create) {}
};

// Runs a phase on every side in turns of `chunk` units (which side goes
// first turns round), so that all see the same disk and machine load; a
// durable write costs what the disk's flush costs at that moment. The row's
// time is the service's; the counters give each side per unit of work and
// the service's ratios.
template <typename DirectWork, typename ServiceWork>
void runPhase(benchmark::State& state, bool create, int units, int chunk, int itemsPerUnit,
              DirectWork directWork, ServiceWork serviceWork) {
    fs::current_path(benchFolder());
    if (!create) prepareFiles();
    constexpr int kSides = 3;  // direct, exclusive, service
    const char* const failures[kSides] = {"direct side failed", "exclusive side failed", "service side failed"};
    double totals[kSides] = {};
    for (auto _ : state) {
        auto sides = std::make_unique<Sides>(create);
        double took[kSides] = {};
        for (int begin = 0, turn = 0; begin < units; begin += chunk, ++turn) {
            int end = std::min(units, begin + chunk);
            for (int n = 0; n < kSides; ++n) {
                int side = (n + turn) % kSides;
                auto started = Clock::now();
                bool ok = side == 2   ? serviceWork(sides->service, begin, end)
                          : side == 1 ? directWork(sides->exclusive, begin, end)
                                      : directWork(sides->direct, begin, end);
                took[side] += std::chrono::duration<double>(Clock::now() - started).count();
                if (!ok) state.SkipWithError(failures[side]);
            }
        }
        state.SetIterationTime(took[2]);
        for (int side = 0; side < kSides; ++side) totals[side] += took[side];
        sides.reset();
    }
    double items = double(state.iterations()) * units * itemsPerUnit;
    state.SetItemsProcessed(int64_t(items));
    state.counters["direct_us"] = totals[0] * 1e6 / items;
    state.counters["exclusive_us"] = totals[1] * 1e6 / items;
    state.counters["service_us"] = totals[2] * 1e6 / items;
    state.counters["x_direct"] = totals[0] > 0 ? totals[2] / totals[0] : 0;
    state.counters["x_exclusive"] = totals[1] > 0 ? totals[2] / totals[1] : 0;
}

constexpr int kWriteChunk = 500;

// ---- load: 100,000 writes into new files, each durable when it returns.

void load(benchmark::State& state) {
    const auto& records = workload().records;
    runPhase(
        state, true, kClients, kWriteChunk, 1,
        [&](Direct& d, int begin, int end) {
            for (int i = begin; i < end; ++i)
                if (!d.change(d.insert, std::string_view(records[i]).substr(0, kKeyLength), records[i])) return false;
            return true;
        },
        [&](Service& s, int begin, int end) {
            for (int i = begin; i < end; ++i)
                if (!s.file.write(records[i]).ok()) return false;
            return true;
        });
}

// ---- browse forward: start at the first key, then start greater than the
// last key of each page and read next 21 times (PgDn through the file).

void browse(benchmark::State& state) {
    std::vector<std::string> rows(kPage);
    runPhase(
        state, false, 1, 1, kClients,
        [&](Direct& d, int, int) {
            std::string key;
            int total = 0;
            for (int n; (n = d.page(d.forward, key, rows)) > 0;) total += n;
            return total == kClients;
        },
        [&](Service& s, int, int) { return pageThrough(s.file, true, kPage, kKeyLength) == kClients; });
}

// ---- page backwards from the end: start less than the first key of the
// page, then read previous 21 times (PgUp through the file).

void pageBack(benchmark::State& state) {
    std::vector<std::string> rows(kPage);
    runPhase(
        state, false, 1, 1, kClients,
        [&](Direct& d, int, int) {
            std::string key(kKeyLength, '\xFF');
            int total = 0;
            for (int n; (n = d.page(d.backward, key, rows)) > 0;) total += n;
            return total == kClients;
        },
        [&](Service& s, int, int) { return pageThrough(s.file, false, kPage, kKeyLength) == kClients; });
}

// ---- 10,000 random reads by key: start equal, read next.

void readEqual(benchmark::State& state) {
    const auto& keys = workload().lookups;
    std::string record;
    runPhase(
        state, false, 1, 1, kLookups,
        [&](Direct& d, int, int) {
            for (const std::string& key : keys) {
                sqlite3_bind_blob(d.lookup, 1, key.data(), int(key.size()), SQLITE_STATIC);
                if (sqlite3_step(d.lookup) != SQLITE_ROW) return false;
                record.assign(static_cast<const char*>(sqlite3_column_blob(d.lookup, 0)),
                              size_t(sqlite3_column_bytes(d.lookup, 0)));
                sqlite3_reset(d.lookup);
            }
            return true;
        },
        [&](Service& s, int, int) {
            for (const std::string& key : keys)
                if (!s.file.start(IndexedFile::Relation::Equal, key).ok() || !s.file.readNext(record).ok())
                    return false;
            return true;
        });
}

// ---- 10,000 rewrites of random records.

void rewrite(benchmark::State& state) {
    const auto& records = workload().rewrites;
    runPhase(
        state, false, kLookups, kWriteChunk, 1,
        [&](Direct& d, int begin, int end) {
            for (int i = begin; i < end; ++i)
                if (!d.change(d.update, std::string_view(records[i]).substr(0, kKeyLength), records[i])) return false;
            return true;
        },
        [&](Service& s, int begin, int end) {
            for (int i = begin; i < end; ++i)
                if (!s.file.rewrite(records[i]).ok()) return false;
            return true;
        });
}

// ---- 10,000 key changes: the record under its new key, then the old key
// deleted (two durable changes each).

void keyChange(benchmark::State& state) {
    const Workload& w = workload();
    runPhase(
        state, false, kLookups, kWriteChunk, 1,
        [&](Direct& d, int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const std::string& r = w.newRecords[i];
                if (!d.change(d.insert, std::string_view(r).substr(0, kKeyLength), r) ||
                    !d.change(d.remove, w.oldKeys[i], {}))
                    return false;
            }
            return true;
        },
        [&](Service& s, int begin, int end) {
            for (int i = begin; i < end; ++i)
                if (!s.file.write(w.newRecords[i]).ok() || !s.file.deleteRecord(w.oldKeys[i]).ok()) return false;
            return true;
        });
}

// ---- opening the 100,000-record file (the close is not timed).

void open(benchmark::State& state) {
    fs::current_path(benchFolder());
    prepareFiles();
    double directTotal = 0, exclusiveTotal = 0, serviceTotal = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        auto direct = std::make_unique<Direct>(false, false);
        auto directOpen = Clock::now();
        auto exclusive = std::make_unique<Direct>(false, true);
        auto exclusiveOpen = Clock::now();
        IndexedFile file(kServiceFile, kDefaults, kRecordLength);
        FileStatus opened = file.openUpdate();
        auto ended = Clock::now();
        double service = std::chrono::duration<double>(ended - exclusiveOpen).count();
        directTotal += std::chrono::duration<double>(directOpen - started).count();
        exclusiveTotal += std::chrono::duration<double>(exclusiveOpen - directOpen).count();
        serviceTotal += service;
        state.SetIterationTime(service);
        if (!opened.ok()) state.SkipWithError("open");
    }
    double runs = double(state.iterations());
    state.counters["direct_us"] = directTotal * 1e6 / runs;
    state.counters["exclusive_us"] = exclusiveTotal * 1e6 / runs;
    state.counters["service_us"] = serviceTotal * 1e6 / runs;
    state.counters["x_direct"] = serviceTotal / directTotal;
    state.counters["x_exclusive"] = serviceTotal / exclusiveTotal;
}

BENCHMARK(load)->Name("files/load")->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(browse)->Name("files/browse")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(pageBack)->Name("files/page_back")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(readEqual)->Name("files/read_equal")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(rewrite)->Name("files/rewrite")->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(keyChange)->Name("files/key_change")->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(open)->Name("files/open")->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
}  // namespace meridock

int main(int argc, char** argv) { return meridock::runBenchmarks(argc, argv, meridock::benchFolder()); }
