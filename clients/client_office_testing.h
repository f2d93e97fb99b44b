#pragma once
// Test helpers: a temporary office with the client and memo files open and
// the client screens registered, on the scripted services.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clients/client_screens.h"
#include "clients/sort_key.h"
#include "office/configuration.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/testing.h"

namespace meridock::testing {

inline ClientRecord person(std::string_view name, std::string_view city = {},
                           std::string_view homePhone = {}) {
    ClientRecord r;
    r.set(client::kName, name);
    r.set(client::kCity, city);
    r.set(client::kHomePhone, homePhone);
    r.set(client::kBirthDate, "000000");
    r.set(client::kSortKey, buildSortKey(r.get(client::kName), false));
    return r;
}

inline ClientRecord company(std::string_view name, std::string_view contact = {},
                            std::string_view workPhone = {}) {
    ClientRecord r;
    r.set(client::kRecordType, "CO");
    r.set(client::kName, name);
    r.set(client::kContact, contact);
    r.set(client::kWorkPhone, workPhone);
    r.set(client::kSortKey, buildSortKey(r.get(client::kName), true));
    return r;
}

inline std::string key(std::string_view text) { return padRight(text, 20); }

// The keys typed over and over: repeat("<Down>", 3).
inline std::string repeat(std::string_view keys, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += keys;
    return out;
}

// Runs a flow until it returns or the scripted keys run out. True when the
// keys ran out (the flow was still waiting for one).
inline bool runFlow(const std::function<void()>& flow) {
    try {
        flow();
    } catch (const KeysExhausted&) {
        return true;
    }
    return false;
}

// Another session on the same office folder: its own handles on the two
// files, to change them while a flow of this session waits for a key.
struct OtherSession {
    const Settings settings;  // every default: the folder is the current directory
    IndexedFile clients{"MERIDOCK.DAT", settings, client::kLength};
    IndexedFile memos{"MERIMEMO.DAT", settings, memo::kLength};
    OtherSession() {
        EXPECT_TRUE(clients.openUpdate().ok()) << clients.lastReason();
        EXPECT_TRUE(memos.openUpdate().ok()) << memos.lastReason();
    }
    void rewrite(const ClientRecord& r) { EXPECT_TRUE(clients.rewrite(r.bytes).ok()); }
    void remove(std::string_view sortKey) {
        EXPECT_TRUE(clients.deleteRecord(padRight(sortKey, client::kLength)).ok());
        if (!memos.deleteRecord(padRight(sortKey, memo::kLength)).ok()) return;  // none is fine
    }
    void rewriteMemo(std::string_view sortKey, std::string_view firstLine) {
        MemoRecord m;
        m.set(memo::kSortKey, sortKey);
        m.set(memo::line(1), firstLine);
        FileStatus rewritten = memos.rewrite(m.bytes);
        if (rewritten == status::kNoRecord) rewritten = memos.write(m.bytes);
        EXPECT_TRUE(rewritten.ok());
    }
};

struct ClientOffice {
    explicit ClientOffice(std::string_view keys = {}) : s(keys) {
        registerClientScreens(s.programs);
        EXPECT_TRUE(state.files.open().ok());
    }

    OfficeFolder folder;  // first: the current directory for the files below
    ScriptedServices s;
    MainState state{s.services};

    void type(std::string_view keys) { s.backend.type(keys); }

    // When the keys typed so far are used up: another session changes the
    // files, then the keys after it are typed.
    void meanwhile(std::function<void(OtherSession&)> change, std::string keysAfter) {
        s.backend.whenKeysRunOut = [this, change = std::move(change), keysAfter = std::move(keysAfter)] {
            OtherSession other;
            change(other);
            type(keysAfter);
        };
    }

    // A record filed under another key than its own SORT-KEY, as only a file
    // made by hand has it.
    void addUnderKey(std::string_view storedKey, const ClientRecord& r) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open("MERIDOCK.DAT", &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO records(key, record) VALUES(?1, ?2)", -1, &insert, nullptr),
                  SQLITE_OK);
        std::string keyBytes = padRight(storedKey, client::kSortKey.length);
        sqlite3_bind_blob(insert, 1, keyBytes.data(), int(keyBytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, r.bytes.data(), int(r.bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    // The record stored under exactly this key, whatever its own SORT-KEY.
    std::optional<ClientRecord> stored(std::string_view storedKey) {
        ClientRecord r;
        r.set(client::kSortKey, storedKey);
        if (!state.files.clients.read(r.bytes).ok()) return std::nullopt;
        return r;
    }

    void add(const ClientRecord& r) { ASSERT_TRUE(state.files.clients.write(r.bytes).ok()); }
    void addMemo(std::string_view sortKey, const std::vector<std::string_view>& lines) {
        MemoRecord m;
        m.set(memo::kSortKey, sortKey);
        for (size_t n = 0; n < lines.size(); ++n) m.set(memo::line(n + 1), lines[n]);
        ASSERT_TRUE(state.files.memos.write(m.bytes).ok());
    }

    std::optional<ClientRecord> find(std::string_view sortKey) {
        ClientRecord r;
        r.set(client::kSortKey, sortKey);
        if (!state.files.clients.start(IndexedFile::Relation::Equal, r.bytes).ok() ||
            !state.files.clients.readNext(r.bytes).ok())
            return std::nullopt;
        return r;
    }
    std::optional<MemoRecord> findMemo(std::string_view sortKey) {
        MemoRecord m;
        m.set(memo::kSortKey, sortKey);
        if (!state.files.memos.start(IndexedFile::Relation::Equal, m.bytes).ok() ||
            !state.files.memos.readNext(m.bytes).ok())
            return std::nullopt;
        return m;
    }
    // Every SORT-KEY of a file in key order, trailing spaces cut.
    std::vector<std::string> keys(IndexedFile& file, size_t length) {
        std::vector<std::string> out;
        std::string record(length, ' ');
        if (!file.start(IndexedFile::Relation::NotLess, record).ok()) return out;
        while (file.readNext(record).ok()) out.emplace_back(trimRight(record.substr(0, 20)));
        return out;
    }
    std::vector<std::string> clientKeys() { return keys(state.files.clients, client::kLength); }
    std::vector<std::string> memoKeys() { return keys(state.files.memos, memo::kLength); }

    // Text of a screen line from a column, `length` characters.
    std::string at(int line, int column, size_t length) const {
        return s.line(line).substr(column - 1, length);
    }
};

}  // namespace meridock::testing

// What a client test names unqualified, in the test file's own unnamed
// namespace (there the function key hides the namespace key of the keys).
namespace meridock {
namespace {
using testing::ClientOffice;
using testing::OtherSession;
using testing::company;
using testing::key;
using testing::person;
using testing::repeat;
using testing::runFlow;
}  // namespace
}  // namespace meridock
