// Import of 1,000,000 rows (a CSV of about 75 MB, a client and a memo line
// each) by the meridock-io program into an empty office, and a dry run of
// the same file against the office it filled; beside them raw SQLite putting
// the same clients and memos into two files in transactions of the same size
// (the peer). The program's peak memory (maxrss of the child process) and
// the size of its log are counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clients/sort_key.h"
#include "office/client_record.h"

namespace {

namespace fs = std::filesystem;
using namespace meridock;

constexpr int kRows = 1000000;
constexpr int kBatchRows = 5000;  // as the import commits

fs::path ioProgram() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "meridock-io"; }

// The values of row n, as the CSV has them.
struct Row {
    std::string name, address, city, state, zip, phone, memo;
};
Row row(int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%07d", n);
    return {std::string("Ann") + number + " Lee", std::to_string(n % 900 + 1) + " Elm St", "Dayton", "OH",
            std::to_string(45401 + n % 90), "555-" + std::to_string(1000 + n % 9000), "Call after 5 on weekdays"};
}

// A folder of its own for the run, removed at the end.
struct Scratch {
    fs::path path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "meridock-import-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path office() const { return path / "office"; }
    fs::path csv() const { return path / "clients.csv"; }
};

const Scratch& scratch() {
    static Scratch made;
    static bool written = [] {
        std::ofstream out(made.csv(), std::ios::binary);
        out << "NAME,ADDRESS-1,CITY,STATE,ZIP,HOME-PHONE,MEMO-LINE-1\n";
        for (int n = 0; n < kRows; ++n) {
            Row r = row(n);
            out << r.name << ',' << r.address << ',' << r.city << ',' << r.state << ',' << r.zip << ','
                << r.phone << ',' << r.memo << '\n';
        }
        return true;
    }();
    (void)written;
    return made;
}

struct ChildRun {
    double seconds = 0;
    long maxrssKb = 0;
    int exitCode = -1;
};

// meridock-io run in the office folder, its output thrown away.
ChildRun runMeridockIo(const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<std::string> argv{ioProgram().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(folder.c_str()) != 0) _exit(127);
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    ChildRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.maxrssKb = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void freshOffice() {
    std::error_code ignored;
    fs::remove_all(scratch().office(), ignored);
    fs::create_directories(scratch().office());
}

double megabytes(uintmax_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

void BM_Import(benchmark::State& state) {
    const Scratch& files = scratch();
    ChildRun run;
    for (auto _ : state) {
        state.PauseTiming();
        freshOffice();
        state.ResumeTiming();
        run = runMeridockIo({"import", files.csv().string()}, files.office());
        state.SetIterationTime(run.seconds);
        if (run.exitCode != 0) state.SkipWithError("meridock-io import failed");
    }
    std::error_code error;
    state.counters["peak_MB"] = double(run.maxrssKb) / 1024.0;
    state.counters["csv_MB"] = megabytes(fs::file_size(files.csv(), error));
    state.counters["log_MB"] = megabytes(fs::file_size(files.office() / "IMPORTS" / "IMPORT0001.LOG", error));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Import)->Name("import/1M_rows")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// After the import: every row is looked up, client and memo, and found as it
// would be written.
void BM_ImportDryRun(benchmark::State& state) {
    const Scratch& files = scratch();
    std::error_code error;
    if (!fs::exists(files.office() / "MERIDOCK.DAT", error)) {
        freshOffice();
        runMeridockIo({"import", files.csv().string()}, files.office());
    }
    ChildRun run;
    for (auto _ : state) {
        run = runMeridockIo({"import", files.csv().string(), "--update", "--dry-run"}, files.office());
        state.SetIterationTime(run.seconds);
        if (run.exitCode != 0) state.SkipWithError("meridock-io import --dry-run failed");
    }
    state.counters["peak_MB"] = double(run.maxrssKb) / 1024.0;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportDryRun)
    ->Name("import/1M_rows_dry_run_on_file")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The peer: the same clients and memos put into two SQLite files as the
// record files keep them (WAL, synced commits), kBatchRows in a transaction.
void BM_RawSqliteInsert(benchmark::State& state) {
    const Scratch& files = scratch();
    for (auto _ : state) {
        state.PauseTiming();
        fs::path folder = files.path / "raw";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        sqlite3* db[2] = {nullptr, nullptr};
        sqlite3_stmt* insert[2] = {nullptr, nullptr};
        for (int f = 0; f < 2; ++f) {
            sqlite3_open((folder / (f == 0 ? "clients.db" : "memos.db")).c_str(), &db[f]);
            sqlite3_exec(db[f],
                         "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                         "CREATE TABLE records(key BLOB PRIMARY KEY, record BLOB) WITHOUT ROWID;",
                         nullptr, nullptr, nullptr);
            sqlite3_prepare_v2(db[f], "INSERT INTO records(key, record) VALUES(?1, ?2)", -1, &insert[f], nullptr);
        }
        state.ResumeTiming();
        for (int n = 0; n < kRows; ++n) {
            if (n % kBatchRows == 0)
                for (sqlite3* d : db) sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            Row r = row(n);
            ClientRecord client;
            client.set(client::kName, r.name);
            client.set(client::kSortKey, buildSortKey(client.get(client::kName), false));
            client.set(client::kAddress1, r.address);
            client.set(client::kCity, r.city);
            client.set(client::kState, r.state);
            client.set(client::kZip, r.zip);
            client.set(client::kHomePhone, r.phone);
            MemoRecord memo;
            memo.set(memo::kSortKey, client.sortKey());
            memo.set(memo::line(1), r.memo);
            const std::string* records[2] = {&client.bytes, &memo.bytes};
            for (int f = 0; f < 2; ++f) {
                sqlite3_bind_blob(insert[f], 1, records[f]->data(), 20, SQLITE_STATIC);
                sqlite3_bind_blob(insert[f], 2, records[f]->data(), int(records[f]->size()), SQLITE_STATIC);
                sqlite3_step(insert[f]);
                sqlite3_reset(insert[f]);
            }
            if (n % kBatchRows == kBatchRows - 1 || n == kRows - 1)
                for (sqlite3* d : db) sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        }
        state.PauseTiming();
        for (int f = 0; f < 2; ++f) {
            sqlite3_finalize(insert[f]);
            sqlite3_close(db[f]);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSqliteInsert)->Name("import/1M_rows_raw_sqlite_peer")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
