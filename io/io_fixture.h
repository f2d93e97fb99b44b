#pragma once
// Clients for the tests of meridock-io: built field by field, stored into the
// office folder's files, read back as bytes.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clients/sort_key.h"
#include "io/exchange_fields.h"
#include "services/base/settings.h"
#include "services/files/indexed_file.h"

namespace meridock::testing {

using Fields = std::initializer_list<std::pair<FieldSpan, std::string_view>>;

// An individual (BIRTH-DATE "000000" unless given) or a company, SORT-KEY
// from NAME; memo lines 1, 2, ... as given (CP437 text).
inline ClientEntry clientEntry(bool company, Fields fields, std::initializer_list<std::string_view> memoLines = {}) {
    ClientEntry entry;
    if (company)
        entry.client.set(client::kRecordType, "CO");
    else
        entry.client.set(client::kBirthDate, "000000");
    for (const auto& [span, text] : fields) entry.client.set(span, text);
    entry.client.set(client::kSortKey, buildSortKey(entry.client.get(client::kName), company));
    entry.memo.set(memo::kSortKey, entry.client.sortKey());
    size_t n = 1;
    for (std::string_view line : memoLines) entry.memo.set(memo::line(n++), line);
    entry.hasMemo = memoLines.size() > 0;
    return entry;
}

inline ClientEntry individual(Fields fields, std::initializer_list<std::string_view> memoLines = {}) {
    return clientEntry(false, fields, memoLines);
}
inline ClientEntry company(Fields fields, std::initializer_list<std::string_view> memoLines = {}) {
    return clientEntry(true, fields, memoLines);
}

// Writes the clients and their memos into MERIDOCK.DAT and MERIMEMO.DAT of
// the current directory.
inline void storeEntries(const std::vector<ClientEntry>& entries) {
    const Settings settings;
    IndexedFile clients("MERIDOCK.DAT", settings, client::kLength), memos("MERIMEMO.DAT", settings, memo::kLength);
    ASSERT_TRUE(clients.openUpdate().ok());
    ASSERT_TRUE(memos.openUpdate().ok());
    for (const ClientEntry& e : entries) {
        ASSERT_TRUE(clients.write(e.client.bytes).ok());
        if (e.hasMemo) {
            ASSERT_TRUE(memos.write(e.memo.bytes).ok());
        }
    }
}

// Every record of an indexed file of the current directory, in key order.
inline std::vector<std::string> recordsOf(const char* name, size_t length) {
    const Settings settings;
    IndexedFile file(name, settings, length);
    std::vector<std::string> records;
    if (!file.openUpdate().ok()) return records;
    std::string record;
    if (file.start(IndexedFile::Relation::NotLess, std::string(length, '\0')).ok())
        while (file.readNext(record).ok()) records.push_back(record);
    return records;
}
inline std::vector<std::string> clientRecords() { return recordsOf("MERIDOCK.DAT", client::kLength); }
inline std::vector<std::string> memoRecords() { return recordsOf("MERIMEMO.DAT", memo::kLength); }

}  // namespace meridock::testing
