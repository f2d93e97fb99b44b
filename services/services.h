#pragma once
#include "services/base/clock.h"
#include "services/programs/programs.h"
#include "services/screen/screen.h"
#include "services/base/settings.h"

namespace meridock {

// Everything a module reaches the world through.
struct Services {
    Screen& screen;
    Programs& programs;
    Clock& clock;
    // The office folder's settings (SCRNCTRL), loaded once by the program's main.
    const Settings& settings;
};

}  // namespace meridock
