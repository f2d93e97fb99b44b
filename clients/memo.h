#pragma once
#include <string_view>

namespace meridock {

struct MainState;

// The memo window of a client (F7 on the form, changing mode): the memo
// filed under the client's stored key, if any, edited in eight lines of 60
// until ESC. On ESC an unchanged memo is left alone, a new one is written
// and a changed one is rewritten, only over the memo as read: one that
// another session saved or deleted meanwhile is put to the agent (save this
// one over it, or see the other in the window; add it again, or leave it).
// A write the disk refuses is said. The caller shows the client form again.
void editMemo(MainState& state, std::string_view sortKey);

// Moves a client's memo record, if it has one, from the old key to the new
// one in one change of the memo file (a client that was moved to a new key
// keeps its memo, and no memo is ever under both keys or neither). An old
// memo left under the new key by a client no longer on file is replaced, or
// removed when the moved client has no memo.
void moveMemo(MainState& state, std::string_view oldKey, std::string_view newKey);

// Removes a memo filed under a key that has just been given to a new client,
// or whose client has just been deleted. Such a memo belongs to no one: the
// new client must not inherit it. False when one may still be there (the
// disk refused).
bool dropStrayMemo(MainState& state, std::string_view sortKey);

}  // namespace meridock
