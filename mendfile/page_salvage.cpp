#include "mendfile/page_salvage.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

namespace meridock::mend {
namespace {

// Page types of SQLite's b-tree pages: an index b-tree (a table WITHOUT
// ROWID is one) keeps whole entries in its interior pages as well as in its
// leaves.
constexpr uint8_t kInteriorIndexPage = 0x02;
constexpr uint8_t kLeafIndexPage = 0x0A;
constexpr uint8_t kInteriorTablePage = 0x05;
constexpr uint8_t kLeafTablePage = 0x0D;
constexpr size_t kFileHeaderSize = 100;

uint32_t bigEndian(std::string_view bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// A SQLite variable-length integer at `at`, moving `at` past it.
std::optional<uint64_t> varint(std::string_view bytes, size_t& at) {
    uint64_t value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= bytes.size()) return std::nullopt;
        auto byte = static_cast<uint8_t>(bytes[at++]);
        if (i == 8) return value << 8 | byte;
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

// The blob length of a column's serial type, if it is a blob.
std::optional<uint64_t> blobLength(uint64_t serialType) {
    if (serialType < 12 || serialType % 2 != 0) return std::nullopt;
    return (serialType - 12) / 2;
}

class PageReader {
public:
    PageReader(std::string file, size_t pageSize, size_t recordLength, size_t keyLength)
        : file_(std::move(file)), pageSize_(pageSize), recordLength_(recordLength), keyLength_(keyLength) {}

    size_t pageCount() const { return file_.size() / pageSize_; }
    std::string_view page(size_t number) const {
        return std::string_view(file_).substr((number - 1) * pageSize_, pageSize_);
    }

    // The pages of the free list (trunk and leaf pages), as far as the chain
    // can be followed.
    std::set<size_t> freePages() const {
        std::set<size_t> free;
        size_t trunk = bigEndian(file_, 32, 4);
        while (trunk >= 1 && trunk <= pageCount() && !free.contains(trunk)) {
            free.insert(trunk);
            std::string_view p = page(trunk);
            size_t leaves = bigEndian(p, 4, 4);
            for (size_t i = 0; i < leaves && 8 + 4 * i + 4 <= p.size(); ++i) free.insert(bigEndian(p, 8 + 4 * i, 4));
            trunk = bigEndian(p, 0, 4);
        }
        return free;
    }

    // The records of an index page; nothing when it is not one (false).
    bool readIndexPage(size_t number, std::map<std::string, std::string>& records) const {
        std::string_view p = page(number);
        size_t header = number == 1 ? kFileHeaderSize : 0;
        auto type = static_cast<uint8_t>(p[header]);
        if (type == kInteriorTablePage || type == kLeafTablePage) return number == 1;  // the schema
        if (type != kInteriorIndexPage && type != kLeafIndexPage) return false;
        bool interior = type == kInteriorIndexPage;
        size_t cells = bigEndian(p, header + 3, 2);
        size_t pointers = header + (interior ? 12 : 8);
        if (pointers + 2 * cells > p.size()) return false;
        bool any = false;
        for (size_t i = 0; i < cells; ++i) {
            size_t at = bigEndian(p, pointers + 2 * i, 2);
            if (at < pointers + 2 * cells || at >= p.size()) continue;
            if (interior) at += 4;  // the left child's page number
            if (auto entry = readEntry(p, at)) {
                records.insert(std::move(*entry));
                any = true;
            }
        }
        return any || cells == 0;
    }

private:
    // One index entry: payload size, record header (size, two blob types),
    // the key and the record.
    std::optional<std::pair<std::string, std::string>> readEntry(std::string_view p, size_t at) const {
        auto payload = varint(p, at);
        size_t start = at;
        auto headerSize = varint(p, at);
        auto keyType = varint(p, at);
        auto recordType = varint(p, at);
        if (!payload || !headerSize || !keyType || !recordType || at - start != *headerSize) return std::nullopt;
        auto keySize = blobLength(*keyType), recordSize = blobLength(*recordType);
        if (keySize != keyLength_ || recordSize != recordLength_) return std::nullopt;
        if (*payload != *headerSize + keyLength_ + recordLength_ || at + keyLength_ + recordLength_ > p.size())
            return std::nullopt;
        std::string key(p.substr(at, keyLength_));
        std::string record(p.substr(at + keyLength_, recordLength_));
        return std::pair{std::move(key), std::move(record)};
    }

    std::string file_;
    size_t pageSize_, recordLength_, keyLength_;
};

}  // namespace

PageSalvage salvagePages(const std::filesystem::path& path, size_t recordLength, size_t keyLength) {
    PageSalvage salvage;
    std::ifstream in(path, std::ios::binary);
    std::string file{std::istreambuf_iterator<char>(in), {}};
    if (file.size() < kFileHeaderSize) return salvage;
    // The page size from the header; where the header is damaged, the usual one.
    size_t pageSize = bigEndian(file, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) pageSize = 4096;
    PageReader reader(std::move(file), pageSize, recordLength, keyLength);
    std::set<size_t> free = reader.freePages();
    salvage.pages = reader.pageCount();
    for (size_t n = 1; n <= reader.pageCount(); ++n) {
        if (free.contains(n)) continue;
        if (!reader.readIndexPage(n, salvage.records)) ++salvage.unreadablePages;
    }
    return salvage;
}

}  // namespace meridock::mend
