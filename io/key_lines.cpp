/*
 * Tells an import on which line a key was first met, by looking up a 64-bit sum of the key rather
 * than its text. A sum is looked for first in the memory table, which doubles until it may grow no
 * further; from then on its contents stay fixed and new sums go to a SQLite table. A sum is
 * therefore held in one place, and its first line is never overwritten.
 */
#include "io/key_lines.h"

#include <sqlite3.h>

#include <algorithm>

#include "io/import_log.h"

namespace meridock {
namespace {

// Keys put in the file in one transaction of its own.
constexpr size_t kSpillTransaction = 10000;

}  // namespace

KeyLines::KeyLines(size_t heldSlots) : heldSlots_(std::max<size_t>(heldSlots, 16)) {}

KeyLines::~KeyLines() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(find_);
    if (spill_) sqlite3_close(spill_);  // a temporary database goes with its connection
}

int KeyLines::earlier(std::string_view key, int line) {
    uint64_t sum = recordSum(key) | 1;  // 0 marks a free slot
    // At most three quarters of the slots are filled, so a probe for an unknown sum always ends at
    // a free one. With 16 slots the twelfth key fits (48 <= 48) and the thirteenth (52 > 48) calls
    // for growth.
    bool room = (used_ + 1) * 4 <= sums_.size() * 3 || grow();
    if (!sums_.empty()) {
        size_t mask = sums_.size() - 1;
        for (size_t at = sum & mask;; at = (at + 1) & mask) {
            if (sums_[at] == sum) return lines_[at];
            if (sums_[at] != 0) continue;
            // A free slot proves the sum is not in memory; with no room left to take it, the file
            // decides.
            if (!room) break;
            sums_[at] = sum;
            lines_[at] = line;
            ++used_;
            return 0;
        }
    }
    return inFile(sum, line);
}

// Doubles the table while it may; false when it is as large as it may be.
bool KeyLines::grow() {
    if (sums_.size() * 2 > heldSlots_) return false;
    std::vector<uint64_t> sums(std::max<size_t>(16, sums_.size() * 2), 0);
    std::vector<int> lines(sums.size(), 0);
    size_t mask = sums.size() - 1;
    for (size_t i = 0; i < sums_.size(); ++i) {
        if (!sums_[i]) continue;
        // The home slot depends on the mask, so each sum is placed anew; copied slot for slot,
        // many would no longer be found.
        size_t at = sums_[i] & mask;
        while (sums[at]) at = (at + 1) & mask;
        sums[at] = sums_[i];
        lines[at] = lines_[i];
    }
    sums_ = std::move(sums);
    lines_ = std::move(lines);
    return true;
}

int KeyLines::inFile(uint64_t sum, int line) {
    if (!spill_) {
        // An empty name: a temporary file of SQLite's own, gone when closed.
        bool opened = sqlite3_open_v2("", &spill_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
                      sqlite3_exec(spill_,
                                   "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-2048;"
                                   "CREATE TABLE keys(sum INTEGER PRIMARY KEY, line INTEGER);",
                                   nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_prepare_v2(spill_, "INSERT OR IGNORE INTO keys(sum, line) VALUES(?1, ?2)", -1,
                                         &insert_, nullptr) == SQLITE_OK &&
                      sqlite3_prepare_v2(spill_, "SELECT line FROM keys WHERE sum = ?1", -1, &find_, nullptr) ==
                          SQLITE_OK;
        if (!opened) return -1;
    }
    if (spilledInTransaction_ == 0 && sqlite3_exec(spill_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_int64(insert_, 1, sqlite3_int64(sum));
    sqlite3_bind_int(insert_, 2, line);
    int code = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (code != SQLITE_DONE) return -1;
    int found = 0;
    // No row changed means the sum was there already and the insert was ignored, so the first line
    // still stands.
    if (sqlite3_changes(spill_) == 0) {
        sqlite3_bind_int64(find_, 1, sqlite3_int64(sum));
        found = sqlite3_step(find_) == SQLITE_ROW ? sqlite3_column_int(find_, 0) : -1;
        sqlite3_reset(find_);
    }
    if (++spilledInTransaction_ == kSpillTransaction) {
        spilledInTransaction_ = 0;
        if (sqlite3_exec(spill_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return -1;
    }
    return found;
}

}  // namespace meridock
