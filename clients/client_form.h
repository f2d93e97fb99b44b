#pragma once
#include <string_view>

#include "clients/back_to.h"

namespace meridock {

struct MainState;

enum class ClientKind { Individual, Company };

// Adding from the main menu: "I" (individuals) or "C" (companies), one form
// after another. Returns when the flow goes back to the main menu.
void addClients(MainState& state, ClientKind kind);

// Changing from the browse list (ENTER on a client): the client is read again
// under the key the list found it stored under (its SORT-KEY, unless the
// file was made by hand) and shown on its form in changing mode, with F7
// (memo), F5 (dial), F9 (delete), PgUp and PgDn (step through the
// selection). A save or a delete goes to that stored record only, and only
// while it is still the one read: otherwise the agent is asked (see
// other_sessions.h). Gives where the flow goes on: the browse list, or the
// main menu when the form was left with a blank NAME. A client no longer on
// file goes back to the browse list.
BackTo changeClient(MainState& state, std::string_view storedKey);

}  // namespace meridock
