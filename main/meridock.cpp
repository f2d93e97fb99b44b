// meridock: the client and prospect manager.
#include <signal.h>

#include <cstdio>
#include <exception>

#include "catalog/catalog_module.h"
#include "clients/client_screens.h"
#include "editor/editor_module.h"
#include "main/main_program.h"
#include "main/main_screens.h"
#include "services/base/office_permissions.h"
#include "services/services.h"
#include "services/terminal/terminal_backend.h"

int main() {
    using namespace meridock;
    shareNewFilesWithTheGroupOnly();
    try {
        const Settings settings = Settings::load(".");
        TerminalBackend terminal(settings);
        Screen screen(terminal, settings);
        Clock clock;
        Programs programs(screen);
        Services services{screen, programs, clock, settings};
        programs.attach(services);
        registerMainScreens(programs);
        registerClientScreens(programs);
        registerEditor(programs);
        registerCatalog(programs);
        int exitCode = runMainProgram(services);
        terminal.leaveWithFinalScreen(screen.model());
        return exitCode;
    } catch (const SessionEnded& e) {
        // The files were closed and the terminal restored on the way here.
        if (!e.farewell.empty()) std::fprintf(stderr, "%s\n", e.farewell.c_str());
        ::signal(e.signal, SIG_DFL);
        ::raise(e.signal);
        return 128 + e.signal;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meridock: %s\n", e.what());
        return 1;
    }
}
