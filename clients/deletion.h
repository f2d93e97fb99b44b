#pragma once
#include <string_view>

#include "services/files/file_status.h"

namespace meridock {

struct ClientRecord;
struct MainState;

// Deletes the client stored under the key, if it is still the record as
// read (checked in the delete itself), and then its memo. The status of the
// client's delete: "00" deleted, "23" gone already (another session deleted
// it), "51" changed meanwhile by another session; nothing is deleted unless
// "00". The memo goes with its client whatever it holds, so no memo is left
// without one (see dropMemoOfDeleted).
FileStatus deleteClient(MainState& state, std::string_view storedKey, const ClientRecord& asRead);

// Removes the memo of a client just deleted. A memo the disk will not remove
// is said on the message line: ENTER tries again, ESC leaves it there.
void dropMemoOfDeleted(MainState& state, std::string_view storedKey);

// The client under the key as it is on file now, deleted with its memo; a
// client changed meanwhile is read again and deleted (a few times at most).
// For deletions the agent asked for without a form (the tag list's "D",
// the start-up's tidying). "23" when there is none to delete.
FileStatus deleteCurrentClient(MainState& state, std::string_view storedKey);

}  // namespace meridock
