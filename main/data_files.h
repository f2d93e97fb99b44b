#pragma once

namespace meridock {

struct MainState;

// The client and memo files are closed while the catalog, the editor, the
// dialer or a user-named program runs, and opened for update again after.
// Results are not looked at.
void closeDataFiles(MainState& state);
void openDataFiles(MainState& state);

}  // namespace meridock
