// The browse list and the client form on a client file of 100,000 records,
// each step timed from the key (queued on the scripted backend) to the screen
// model updated: PgDn, PgUp, a scroll by one line, a letter jump, and saving
// a changed client (ENTER on the list, the change typed, ESC, ENTER at the
// question, the durable rewrite and the list built again). Beside them, the
// file work of a letter jump (start at the letter, 21 reads) through the
// record file service, directly on SQLite sharing a copy of the file as the
// service shares it (write-ahead log, a memory map, a transaction a look)
// and directly on SQLite holding another copy alone (exclusive locking), in
// turns: what sharing the file costs a jump, and what the service adds.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_office.h"
#include "clients/client_screens.h"
#include "clients/sort_key.h"
#include "clients/browse_list.h"
#include "office/configuration.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

constexpr int kClients = 100000;

const char* const kSurnames[] = {"Smith",  "Johnson", "Brown",  "Garcia", "Miller", "Davis",
                                 "Wilson", "Moore",   "Taylor", "Lee",    "Walker", "Young",
                                 "King",   "Wright",  "Nguyen", "Hill",   "Adams",  "Baker",
                                 "Carter", "Evans",   "Ortiz",  "Quinn",  "Reed",   "Ueda",
                                 "Vance",  "Xu",      "Ibarra", "Foster", "Patel",  "Zimmer"};
const char* const kFirstNames[] = {"James", "Mary",  "Robert", "Linda", "David",
                                   "Susan", "Kevin", "Amy",    "Paul",  "Emma"};

// Client records with distinct keys, every seventh a company.
std::vector<ClientRecord> clientRecords() {
    std::mt19937 random(7);
    std::vector<ClientRecord> out;
    out.reserve(kClients);
    for (int n = 0; n < kClients; ++n) {
        ClientRecord r;
        std::string number = std::to_string(n);
        bool company = n % 7 == 0;
        std::string surname = kSurnames[random() % std::size(kSurnames)];
        if (company) {
            r.set(client::kRecordType, "CO");
            r.set(client::kName, surname + " Agency " + number);
            r.set(client::kContact, kFirstNames[n % 10]);
            r.set(client::kWorkPhone, "555-" + number);
        } else {
            r.set(client::kName,
                  std::string(kFirstNames[random() % 10]) + " " + number + " " + surname);
            r.set(client::kCity, "Springfield");
            r.set(client::kHomePhone, "555-" + number);
            r.set(client::kBirthDate, "010170");
        }
        r.set(client::kSortKey, buildSortKey(r.get(client::kName), company));
        out.push_back(r);
    }
    return out;
}

// A client file of 100,000 records, made once.
const fs::path& clientFileFolder() {
    static const fs::path folder = [] {
        fs::path dir =
            fs::temp_directory_path() / ("meridock-browse-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        std::vector<std::string> records;
        for (const ClientRecord& r : clientRecords()) records.push_back(r.bytes);
        fillIndexedFile(dir / "MERIDOCK.DAT", client::kLength, records);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(clientFileFolder(), ignored);
        });
        return dir;
    }();
    return folder;
}

// The browse list open on the big file, on the scripted services.
struct BrowseBench {
    BrowseBench() {
        fs::current_path(clientFileFolder());
        registerClientScreens(s.programs);
        if (!state.files.open().ok()) throw std::runtime_error("cannot open the data files");
        list.start();
    }
    // Keys queued, the first one taken to the model updated (the others
    // are for the screens it leads to).
    void press(std::string_view keys) {
        s.backend.type(keys);
        list.handle(s.screen.readPcKey());
    }
    BenchServices s;
    MainState state{s.services};
    BrowseList list{state};
};

void checkPages(benchmark::State& state, const BrowseBench& b) {
    if (isBlank(b.list.page().row(1).sortKey())) state.SkipWithError("no page shown");
}

// Pages with the key from where the letter jump puts the list, jumping there
// again outside the clock every 2,000 pages (well before the end of the file).
void paging(benchmark::State& state, std::string_view jump, std::string_view key) {
    BrowseBench b;
    b.press(jump);
    int pages = 0;
    for (auto _ : state) {
        b.press(key);
        if (++pages == 2000) {
            state.PauseTiming();
            b.press(jump);
            pages = 0;
            state.ResumeTiming();
        }
    }
    checkPages(state, b);
}

void pageDown(benchmark::State& state) { paging(state, "B", "<PgDn>"); }
BENCHMARK(pageDown)->Unit(benchmark::kMicrosecond);

void pageUp(benchmark::State& state) { paging(state, "W", "<PgUp>"); }
BENCHMARK(pageUp)->Unit(benchmark::kMicrosecond);

void scrollOneLine(benchmark::State& state) {
    BrowseBench b;
    b.press("B");
    for (int n = 1; n < 21; ++n) b.press("<Down>");  // the bar on row 21
    int lines = 0;
    for (auto _ : state) {
        b.press("<Down>");
        if (++lines == 20000) {
            state.PauseTiming();
            b.press("B");
            for (int n = 1; n < 21; ++n) b.press("<Down>");
            lines = 0;
            state.ResumeTiming();
        }
    }
    if (b.list.page().barRow() != 21) state.SkipWithError("the bar left row 21");
}
BENCHMARK(scrollOneLine)->Unit(benchmark::kMicrosecond);

void letterJump(benchmark::State& state) {
    BrowseBench b;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    size_t n = 0;
    for (auto _ : state) b.press(std::string(1, letters[n++ % letters.size()]));
    checkPages(state, b);
}
BENCHMARK(letterJump)->Unit(benchmark::kMicrosecond);

// The letter jump's reads: start not less than the letter, then 21 rows,
// through the service (the browse list's own file), on a copy of the file
// shared as the service shares it and on a copy held by SQLite alone, one
// jump each in turns.
void letterJumpFiles(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    struct Raw {
        sqlite3* db = nullptr;
        sqlite3_stmt* scan = nullptr;
        fs::path copy;
        Raw(const char* name, const char* pragmas) : copy(clientFileFolder() / name) {
            fs::copy_file(clientFileFolder() / "MERIDOCK.DAT", copy, fs::copy_options::overwrite_existing);
            sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
            sqlite3_prepare_v3(db, "SELECT key, record FROM records WHERE key >= ?1 ORDER BY key", -1,
                               SQLITE_PREPARE_PERSISTENT, &scan, nullptr);
        }
        ~Raw() {
            sqlite3_finalize(scan);
            sqlite3_close(db);
            fs::remove(copy);
        }
        int jump(const std::string& key, std::string& record) {
            int rows = 0;
            sqlite3_bind_blob(scan, 1, key.data(), 20, SQLITE_STATIC);
            for (; rows < 21 && sqlite3_step(scan) == SQLITE_ROW; ++rows)
                record.assign(static_cast<const char*>(sqlite3_column_blob(scan, 1)),
                              size_t(sqlite3_column_bytes(scan, 1)));
            sqlite3_reset(scan);
            return rows;
        }
    };
    Raw shared("SHARED.DB", "PRAGMA synchronous=NORMAL; PRAGMA cache_size=-16384; PRAGMA mmap_size=1073741824;"
                            "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE; COMMIT;");
    Raw exclusive("EXCLUSIVE.DB", "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL; PRAGMA cache_size=-16384;"
                                  "PRAGMA journal_mode=WAL;");
    BrowseBench b;
    IndexedFile& file = b.state.files.clients;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string record;
    double service = 0, sharedTime = 0, exclusiveTime = 0;
    size_t n = 0;
    int rows = 0;
    for (auto _ : state) {
        std::string key = padRight(std::string(1, letters[n++ % letters.size()]), client::kLength);
        auto started = Clock::now();
        if (file.start(IndexedFile::Relation::NotLess, key).ok())
            for (int row = 0; row < 21 && file.readNext(record).ok(); ++row) rows += 2;
        auto served = Clock::now();
        rows -= shared.jump(key, record);
        auto sharedDone = Clock::now();
        rows -= exclusive.jump(key, record);
        service += std::chrono::duration<double, std::micro>(served - started).count();
        sharedTime += std::chrono::duration<double, std::micro>(sharedDone - served).count();
        exclusiveTime += std::chrono::duration<double, std::micro>(Clock::now() - sharedDone).count();
    }
    if (rows != 0) state.SkipWithError("the sides read different rows");
    double jumps = double(state.iterations());
    state.counters["service_us"] = service / jumps;
    state.counters["shared_us"] = sharedTime / jumps;
    state.counters["exclusive_us"] = exclusiveTime / jumps;
    state.counters["x_shared"] = sharedTime > 0 ? service / sharedTime : 0;
    state.counters["x_exclusive"] = exclusiveTime > 0 ? service / exclusiveTime : 0;
}
BENCHMARK(letterJumpFiles)->Unit(benchmark::kMicrosecond);

void saveChangedClient(benchmark::State& state) {
    BrowseBench b;
    b.press("<F7>");  // individuals: the comment is the twelfth field
    b.press("M");
    std::string toComment;
    for (int n = 0; n < 11; ++n) toComment += "<Tab>";
    bool flip = false;
    for (auto _ : state) {
        std::string keys = "<Enter>" + toComment + (flip ? "A" : "B") + "<Esc><Enter>";
        flip = !flip;
        b.press(keys);
    }
    if (b.s.backend.keysLeft() != 0) state.SkipWithError("the form did not take every key");
    ClientRecord saved = b.list.page().row(1);
    if (!b.state.files.clients.start(IndexedFile::Relation::Equal, saved.bytes).ok() ||
        !b.state.files.clients.readNext(saved.bytes).ok() ||
        trimRight(saved.get(client::kComment)) != (flip ? "B" : "A"))
        state.SkipWithError("the change was not saved");
}
BENCHMARK(saveChangedClient)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace meridock

BENCHMARK_MAIN();
