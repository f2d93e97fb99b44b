#pragma once
#include "clients/back_to.h"

namespace meridock {

struct MainState;

// The tag list, entered from the browse list: the tag table sorted by
// SORT-KEY, 20 names a page over the "TAGGED" background. "D" deletes every
// tagged client (after a question) and "C" clears the tags, both going to the
// main menu; PgDn and PgUp page; any other key goes back to the browse list
// with the tags kept. "S", "R" and "L" are the print runs for the tagged
// clients, which come back to the first page.
BackTo showTagList(MainState& state);

}  // namespace meridock
