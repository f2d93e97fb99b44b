#pragma once
// Test helpers: a temporary office with the client and memo files open and
// the client screens registered, on the scripted services.
#include <gtest/gtest.h>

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

struct ClientOffice {
    explicit ClientOffice(std::string_view keys = {}) : s(keys) {
        registerClientScreens(s.programs);
        state.files.open();
    }

    OfficeFolder folder;  // first: the current directory for the files below
    ScriptedServices s;
    MainState state{s.services};

    void type(std::string_view keys) { s.backend.type(keys); }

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
