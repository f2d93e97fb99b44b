// telrig PORT NUMBER: dials NUMBER through the modem on COM<PORT>, waits for
// a key and hangs up.
#include <unistd.h>

#include <string>
#include <vector>

#include "dialer/dialer.h"
#include "services/base/office_permissions.h"
#include "services/base/settings.h"

int main(int argc, char** argv) {
    using namespace meridock;
    shareNewFilesWithTheGroupOnly();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    SleepingPacer pacer;
    TerminalConsole console(STDIN_FILENO, STDOUT_FILENO);
    const Settings settings = Settings::load(".");
    runTelrig(
        arguments, [&](int port) { return openComPort(port, settings); }, pacer, console);
    return 0;
}
