#pragma once

namespace meridock {

struct MainState;

// "W" in the main menu: lists the directory with TINTLIST, asks for a letter
// file name, hands it to the editor in "WHATLTR.FLE" (in capitals) and calls
// the editor "QEWP" with the data files closed. ESC or a blank name goes back
// without calling it; the system's own special files are refused. A hand-off
// that cannot be written is reported on line 25 and the editor not called.
void editLetter(MainState& state);

}  // namespace meridock
