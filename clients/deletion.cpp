#include "clients/deletion.h"

#include "office/main_state.h"
#include "services/base/fixed_text.h"

namespace meridock {

void deleteClient(MainState& state, std::string_view sortKey) {
    std::string key = padRight(sortKey, client::kSortKey.length);
    if (!state.files.clients.deleteRecord(padRight(key, client::kLength)).ok()) return;
    std::string memoRecord = padRight(key, memo::kLength);
    if (state.files.memos.start(IndexedFile::Relation::Equal, memoRecord).ok() &&
        state.files.memos.readNext(memoRecord).ok())
        state.files.memos.deleteRecord(memoRecord);
}

}  // namespace meridock
