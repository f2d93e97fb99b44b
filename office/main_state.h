#pragma once
#include <string>

#include "office/configuration.h"
#include "office/data_files.h"
#include "office/session.h"
#include "services/services.h"

namespace meridock {

// What the main program holds for the whole run: the services it reaches the
// world through and the owners of the configuration, the data files and the
// browse list's session. Each feature takes what it needs from here.
struct MainState {
    explicit MainState(Services& s) : services(s), files(s.settings) {}
    MainState(const MainState&) = delete;
    MainState& operator=(const MainState&) = delete;

    Services& services;
    Configuration config;
    DataFiles files;
    Session session;
    int returnCode = 0;                                 // the program's exit code
    std::string letterFileName = std::string(12, ' ');  // the last one asked for
};

}  // namespace meridock
