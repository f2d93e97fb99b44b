// MERIDOCK.CFG: any bytes as the main program's configuration file.
#include "fuzz/fuzz_support.h"
#include "office/configuration.h"
#include "office/main_state.h"
#include "services/screen/scripted_backend.h"
#include "services/services.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("MERIDOCK.CFG", fuzz::asText(data, size));
    const Settings settings;
    ScriptedBackend backend;
    Screen screen{backend, settings};
    Clock clock;
    Programs programs{screen};
    Services services{screen, programs, clock, settings};
    MainState state{services};
    fuzz::check(loadConfigFile(state.config, settings), "the file is read");
    for (const std::string& line : state.config.lines)
        fuzz::check(line.size() == kConfigLineLength, "a configuration line is 80 characters");
    for (size_t n = 1; n <= kConfigLines; ++n)
        fuzz::check(state.config.value(n).size() == 25, "values");
    return 0;
}
