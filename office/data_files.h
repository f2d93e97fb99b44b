#pragma once
#include <string_view>

namespace meridock {

struct MainState;

// The client and memo files are closed while the catalog, the editor, the
// dialer or a user-named program runs, and opened for update again after.
// Results are not looked at.
void closeDataFiles(MainState& state);
void openDataFiles(MainState& state);

// Calls a module of the program ("RN", "QEWP") with the data files closed:
// closes them, calls the module, keeps its result as the return code (the
// program's exit code), releases the module so that its next call starts
// afresh, sets the text-line file name back to "MERIDOCK.CFG" and opens the
// data files again.
void callModuleWithDataFilesClosed(MainState& state, std::string_view module);

}  // namespace meridock
