#pragma once

namespace meridock {

struct MainState;

// Adding from the main menu: "I" (an individual) or "C" (the caller sets the
// company-entry flag first). Returns when the flow goes back to the main menu.
void addClients(MainState& state);

}  // namespace meridock
