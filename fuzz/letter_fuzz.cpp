// The letter editor's loader: any bytes as a letter file.
#include "editor/letter_file.h"
#include "fuzz/fuzz_support.h"
#include "services/base/settings.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("FUZZ.LTR", fuzz::asText(data, size));
    const Settings settings;
    qe::TextBuffer text;
    qe::LoadResult result = qe::loadLetter("FUZZ.LTR", text, settings);
    fuzz::check(result != qe::LoadResult::NotOpened, "the letter opens");
    if (result != qe::LoadResult::Loaded)
        fuzz::check(text == qe::TextBuffer{}, "a refused letter leaves the buffer blank");
    return 0;
}
