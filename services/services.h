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
};

}  // namespace meridock
