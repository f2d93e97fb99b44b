// tintlist.cfg: any bytes as the lister's colour rules.
#include "fuzz/fuzz_support.h"
#include "lister/colour_config.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::asText(data, size);
    ColourConfig config = parseColourConfig(text);
    fuzz::check(config.rules.size() <= ColourConfig::kMaxRules, "at most 30 rules");
    for (const ColourRule& rule : config.rules) config.fileNameColour("X." + rule.name);
    config.fileNameColour(text);
    extensionOf(text);
    return 0;
}
