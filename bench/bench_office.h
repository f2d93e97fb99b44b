#pragma once
// Helpers for the benchmarks: large indexed files made in one go, and the
// services on the scripted backend.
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
        if (!created.openUpdate().ok()) throw std::runtime_error("cannot create " + file.string());
        created.close();
    }
    insertRecords(file, records);
}

// The services on the scripted backend, with no keys.
struct BenchServices {
    BenchServices() { programs.attach(services); }
    ScriptedBackend backend;
    Screen screen{backend};
    Clock clock;
    Programs programs{screen};
    Services services{screen, programs, clock};
};

}  // namespace meridock
