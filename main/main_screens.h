#pragma once

namespace meridock {

class Programs;
class Screen;

// The main menu picture "OPENING", painted by the system where that screen
// program is run.
void registerMainScreens(Programs& programs);

// Paints the main menu picture over the whole screen; reads no key.
void paintMainMenu(Screen& screen);

}  // namespace meridock
