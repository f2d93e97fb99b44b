#pragma once
// Helpers for the benchmarks: large indexed files made in one go, and the
// services on the scripted backend.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/files/indexed_file.h"
#include "services/screen/scripted_backend.h"
#include "services/services.h"

namespace meridock {

// Puts the records (each keyed by its first 20 bytes) into an indexed file
// that is already there, as one transaction: the file's documented layout is
// one table of key and record, and going past the service makes loading
// 100,000 records take a moment instead of minutes. A record whose key is
// already there is left out.
inline void insertRecords(const std::filesystem::path& file,
                          const std::vector<std::string>& records) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO records(key, record) VALUES(?, ?)", -1, &insert,
                       nullptr);
    for (const std::string& bytes : records) {
        sqlite3_bind_blob(insert, 1, bytes.data(), 20, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, bytes.data(), int(bytes.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// An indexed file made by the file service, then filled with the records.
inline void fillIndexedFile(const std::filesystem::path& file, size_t recordLength,
                            const std::vector<std::string>& records) {
    {
        const Settings settings;
        IndexedFile created(file.string(), settings, recordLength);
        if (!created.openUpdate().ok() || !created.close().ok())
            throw std::runtime_error("cannot create " + file.string());
    }
    insertRecords(file, records);
}

// Streams `count` records (recordOf(0), recordOf(1), ...; each keyed by its
// first 20 bytes) into a table of key and record on the server, as one COPY
// in binary form: loading a million clients takes seconds. False when the
// server refuses (a key that is there already, for one).
template <typename RecordOf>
bool copyRecords(PGconn* server, const std::string& table, size_t count, RecordOf recordOf) {
    auto put = [](std::string& out, uint32_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
    };
    PGresult* started = PQexec(server, ("COPY " + table + " (key, record) FROM STDIN (FORMAT binary)").c_str());
    bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying) return false;
    // The header: signature, flags, no extension; then a tuple a record (two
    // fields, each its length and bytes) and the trailer.
    std::string rows("PGCOPY\n\377\r\n\0", 11);
    put(rows, 0, 4);
    put(rows, 0, 4);
    for (size_t n = 0; n < count; ++n) {
        std::string record = recordOf(n);
        put(rows, 2, 2);
        put(rows, 20, 4);
        rows.append(record, 0, 20);
        put(rows, uint32_t(record.size()), 4);
        rows += record;
        if (rows.size() > (1u << 20)) {
            if (PQputCopyData(server, rows.data(), int(rows.size())) != 1) return false;
            rows.clear();
        }
    }
    put(rows, 0xFFFF, 2);
    if (PQputCopyData(server, rows.data(), int(rows.size())) != 1) return false;
    if (PQputCopyEnd(server, nullptr) != 1) return false;
    PGresult* ended = PQgetResult(server);
    bool copied = PQresultStatus(ended) == PGRES_COMMAND_OK;
    PQclear(ended);
    while (PGresult* more = PQgetResult(server)) PQclear(more);
    return copied;
}

// Puts the records (each keyed by its first 20 bytes) into a table of key and
// record on a PostgreSQL server, as one COPY and one INSERT: a record whose
// key is there already is left out. The table is there already.
inline void copyIntoServerTable(const std::string& connection, const std::string& table,
                                const std::vector<std::string>& records) {
    PGconn* server = PQconnectdb(connection.c_str());
    PQsetNoticeProcessor(
        server, [](void*, const char*) {}, nullptr);
    PQclear(PQexec(server, "CREATE TEMP TABLE staging (key bytea, record bytea)"));
    copyRecords(server, "staging", records.size(), [&](size_t n) { return records[n]; });
    std::string insert =
        "INSERT INTO " + table + " SELECT key, record FROM staging ON CONFLICT DO NOTHING";
    PQclear(PQexec(server, insert.c_str()));
    PQclear(PQexec(server, ("DROP TABLE staging; ANALYZE " + table).c_str()));
    PQfinish(server);
}

// Reads the whole file a page at a time, as PgDn (forward) or PgUp does it:
// a start past the last row of the page shown (from the first or the last
// key), then up to `pageRows` reads. The rows read.
inline long long pageThrough(IndexedFile& file, bool forward, int pageRows, size_t keyLength = 20) {
    using Relation = IndexedFile::Relation;
    std::vector<std::string> rows(static_cast<size_t>(pageRows));
    long long total = 0;
    FileStatus started = forward ? file.start(Relation::NotLess, std::string(keyLength, ' '))
                                 : file.start(Relation::Less, std::string(keyLength, '\xFF'));
    while (started.ok()) {
        int n = 0;
        for (; n < pageRows; ++n) {
            std::string& row = rows[size_t(n)];
            if (!(forward ? file.readNext(row) : file.readPrevious(row)).ok()) break;
        }
        total += n;
        if (n < pageRows) break;
        started = file.start(forward ? Relation::Greater : Relation::Less, rows[size_t(pageRows - 1)]);
    }
    return total;
}

// A benchmark program's main: runs the benchmarks asked for, then removes the
// program's work folder (from outside it).
inline int runBenchmarks(int argc, char** argv, const std::filesystem::path& workFolder) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(workFolder, ignored);
    return 0;
}

// The services on the scripted backend, with no keys.
struct BenchServices {
    BenchServices() { programs.attach(services); }
    Settings settings;
    ScriptedBackend backend;
    Screen screen{backend, settings};
    Clock clock;
    Programs programs{screen};
    Services services{screen, programs, clock, settings};
};

}  // namespace meridock
