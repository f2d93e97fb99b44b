#pragma once
#include <string_view>

namespace meridock {

struct MainState;

// The memo window of a client (F7 on the form, changing mode): the client's
// memo record, if any, edited in eight lines of 60 until ESC. On ESC an
// unchanged memo is left alone, a new one is written under the SORT-KEY and a
// changed one is rewritten; write failures are not shown. The caller shows
// the client form again.
void editMemo(MainState& state, std::string_view sortKey);

// Moves a client's memo record, if it has one, from the old SORT-KEY to the
// new one (a client that was moved to a new key keeps its memo). An old memo
// left under the new key by a client no longer on file is replaced, or
// removed when the moved client has no memo.
void moveMemo(MainState& state, std::string_view oldKey, std::string_view newKey);

// Removes a memo filed under a key that has just been given to a new client.
// Such a memo belongs to no one: its client was deleted and the program was
// stopped before the memo went too. The new client must not inherit it.
void dropStrayMemo(MainState& state, std::string_view sortKey);

}  // namespace meridock
