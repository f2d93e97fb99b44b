/*
 * Deletes a client only while its record still matches what was read, then removes the memo under
 * the same key. deleteCurrentClient reads the record afresh and passes it to deleteClient, which
 * turns to the memo only once the client is gone, so a refused delete leaves the memo alone.
 */
#include "clients/deletion.h"

#include "clients/memo.h"
#include "clients/message_line.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/screen/screen.h"
#include "services/services.h"

namespace meridock {

void dropMemoOfDeleted(MainState& state, std::string_view storedKey) {
    Screen& screen = state.services.screen;
    while (!dropStrayMemo(state, storedKey)) {
        screen.ringBell();
        if (messageAndKey(screen, "Memo not removed. ENTER=retry. ESC=leave it.")) return;
    }
}

FileStatus deleteClient(MainState& state, std::string_view storedKey, const ClientRecord& asRead) {
    // Addressed by the key it is stored under, which is its own SORT-KEY
    // except in a file made by hand.
    ClientRecord addressed = asRead;
    addressed.set(client::kSortKey, storedKey);
    // The first buffer names the record, the second is the content it must still have.
    FileStatus deleted = state.files.clients.deleteRecord(addressed.bytes, asRead.bytes);
    if (deleted.ok()) dropMemoOfDeleted(state, storedKey);
    return deleted;
}

FileStatus deleteCurrentClient(MainState& state, std::string_view storedKey) {
    constexpr int kTries = 5;
    FileStatus deleted = status::kNoRecord;
    for (int n = 0; n < kTries; ++n) {
        ClientRecord current;
        current.set(client::kSortKey, storedKey);
        if (!state.files.clients.read(current.bytes).ok()) return status::kNoRecord;
        deleted = deleteClient(state, storedKey, current);
        // Only a record changed meanwhile is worth another read; after the fifth such change the
        // caller gets that status.
        if (deleted != status::kChangedMeanwhile) return deleted;
    }
    return deleted;
}

}  // namespace meridock
