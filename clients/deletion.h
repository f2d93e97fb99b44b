#pragma once
#include <string_view>

namespace meridock {

struct MainState;

// Deletes the client with the SORT-KEY and its memo, if any. A missing client
// deletes nothing and reports nothing.
void deleteClient(MainState& state, std::string_view sortKey);

}  // namespace meridock
