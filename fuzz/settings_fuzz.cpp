// SCRNCTRL: any bytes as the services' control file.
#include "fuzz/fuzz_support.h"
#include "services/base/settings.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Settings settings = Settings::parse(fuzz::asText(data, size));
    for (const char* name : {"PRINTER", "PRINTCHARS", "PAPER", "MONOCHROME", "COLOURS", "com1"})
        settings.get(name, "");
    for (char letter = 'A'; letter <= 'Z'; ++letter) settings.driveDirectory(letter);
    for (int port = 1; port <= 4; ++port)
        fuzz::check(!settings.serialDevice(port).empty(), "a port has a device");
    return 0;
}
