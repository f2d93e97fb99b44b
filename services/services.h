#pragma once
#include "services/clock.h"
#include "services/programs.h"
#include "services/screen.h"
#include "services/settings.h"

namespace meridock {

// Everything a module reaches the world through.
struct Services {
    Screen& screen;
    Programs& programs;
    Clock& clock;
};

}  // namespace meridock
