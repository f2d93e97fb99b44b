#pragma once

namespace meridock {

class Programs;

// The main menu picture "OPENING", painted by the system where that screen
// program is run.
void registerMainScreens(Programs& programs);

}  // namespace meridock
