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
// by its SORT-KEY and shown on its form in changing mode, with F7 (memo), F5
// (dial), F9 (delete), PgUp and PgDn (step through the selection). Gives where
// the flow goes on: the browse list, or the main menu when the form was left
// with a blank NAME. A client no longer on file goes back to the browse list.
BackTo changeClient(MainState& state, std::string_view sortKey);

}  // namespace meridock
