#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace meridock {

// The line of the first row with each key met so far in an import, for
// telling a key met again. The first keys are held in memory, an
// open-addressing table of 64-bit sums of the keys (12 bytes a slot); past
// `heldSlots` slots the rest go to a table in a temporary file with a small
// cache, so that a file of any length is read in bounded memory.
class KeyLines {
public:
    static constexpr size_t kHeldSlots = size_t(1) << 20;  // about 780,000 keys in 12 MB

    explicit KeyLines(size_t heldSlots = kHeldSlots);
    ~KeyLines();
    KeyLines(const KeyLines&) = delete;
    KeyLines& operator=(const KeyLines&) = delete;

    // The line of an earlier row with this key; else 0, and the key is noted
    // for this line. -1 when the temporary file cannot be written.
    int earlier(std::string_view key, int line);

private:
    bool grow();
    int inFile(uint64_t sum, int line);

    size_t heldSlots_;
    std::vector<uint64_t> sums_;
    std::vector<int> lines_;
    size_t used_ = 0;
    sqlite3* spill_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* find_ = nullptr;
    size_t spilledInTransaction_ = 0;
};

}  // namespace meridock
