#pragma once

namespace meridock {

struct MainState;

// "X": closes the data files and leaves the closing notice with the maker's
// box on a white-on-black screen, the cursor below the box.
void endProgram(MainState& state);

}  // namespace meridock
