#pragma once

namespace meridock {

struct MainState;

// ALT+F10 in the main menu: asks for the name of a program and runs it with
// the data files closed, then keeps what it left on the screen until a key is
// pressed. The key that ends the input is not looked at, so ESC after a name
// runs it too; a blank name runs nothing.
void runProgramByName(MainState& state);

}  // namespace meridock
