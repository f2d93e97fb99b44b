#pragma once

namespace meridock {

class Programs;

// The main menu picture "OPENING" and the browse list background "XNAME".
void registerMainScreens(Programs& programs);

}  // namespace meridock
