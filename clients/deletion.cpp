#include "clients/deletion.h"

#include "office/main_state.h"
#include "services/base/fixed_text.h"

namespace meridock {

void deleteClient(MainState& state, std::string_view sortKey) {
    std::string key = padRight(sortKey, client::kSortKey.length);
    if (!state.clientFile.deleteRecord(padRight(key, client::kLength)).ok()) return;
    std::string memoRecord = padRight(key, memo::kLength);
    if (state.memoFile.start(IndexedFile::Relation::Equal, memoRecord).ok() &&
        state.memoFile.readNext(memoRecord).ok())
        state.memoFile.deleteRecord(memoRecord);
}

}  // namespace meridock
