#pragma once

namespace meridock {

struct MainState;

// The General Print Options menu, shown when the browse list is left with
// the everyone flag set and nothing tagged: "L" labels, "R" the report and
// "S" letters for everyone (the browse list's selection applied), "M" the
// main menu; other keys are ignored. Every way out leads to the main menu.
void showPrintOptionsMenu(MainState& state);

}  // namespace meridock
