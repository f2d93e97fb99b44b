#pragma once
// Helpers for the benchmarks: large indexed files made in one go, and the
// services on the scripted backend.
#include <libpq-fe.h>
#include <sqlite3.h>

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
        IndexedFile created(file.string(), recordLength);
        if (!created.openUpdate().ok() || !created.close().ok())
            throw std::runtime_error("cannot create " + file.string());
    }
    insertRecords(file, records);
}

// Puts the records (each keyed by its first 20 bytes) into a table of key and
// record on a PostgreSQL server, as one COPY and one INSERT: a record whose
// key is there already is left out. The table is there already.
inline void copyIntoServerTable(const std::string& connection, const std::string& table,
                                const std::vector<std::string>& records) {
    static const char* hex = "0123456789abcdef";
    auto hexOf = [](std::string_view bytes) {
        std::string out = "\\\\x";  // COPY's text form of bytea: \\x and hex digits
        for (unsigned char c : bytes) {
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        return out;
    };
    std::string rows;
    for (const std::string& record : records)
        rows += hexOf(std::string_view(record).substr(0, 20)) + "\t" + hexOf(record) + "\n";
    PGconn* server = PQconnectdb(connection.c_str());
    PQsetNoticeProcessor(
        server, [](void*, const char*) {}, nullptr);
    PQclear(PQexec(server, "CREATE TEMP TABLE staging (key bytea, record bytea)"));
    PQclear(PQexec(server, "COPY staging FROM STDIN"));
    PQputCopyData(server, rows.data(), int(rows.size()));
    PQputCopyEnd(server, nullptr);
    PQclear(PQgetResult(server));
    std::string insert =
        "INSERT INTO " + table + " SELECT key, record FROM staging ON CONFLICT DO NOTHING";
    PQclear(PQexec(server, insert.c_str()));
    PQclear(PQexec(server, ("DROP TABLE staging; ANALYZE " + table).c_str()));
    PQfinish(server);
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
