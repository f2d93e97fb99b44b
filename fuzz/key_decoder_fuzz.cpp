// The key decoder: any bytes from a terminal, in chunks whose lengths and
// pauses (the wait for the rest of a sequence running out) the input picks.
#include "fuzz/fuzz_support.h"
#include "services/terminal/key_decoder.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    KeyDecoder decoder(data[0] & 1 ? KeyDecoder::Flavour::Vt220Shift : KeyDecoder::Flavour::Xterm);
    std::string_view bytes = fuzz::asText(data + 1, size - 1);
    size_t keys = 0;
    while (!bytes.empty()) {
        // A chunk: its length from its first byte's low bits, a pause after it
        // when the high bit is set.
        auto control = static_cast<uint8_t>(bytes[0]);
        size_t length = std::min<size_t>(bytes.size(), (control & 0x0F) + 1);
        decoder.feed(bytes.substr(0, length));
        bytes.remove_prefix(length);
        while (decoder.next()) ++keys;
        if (control & 0x80) {
            decoder.expire();
            fuzz::check(!decoder.incomplete(), "nothing waits after the pause");
            while (decoder.next()) ++keys;
        }
    }
    decoder.expire();
    while (decoder.next()) ++keys;
    fuzz::check(keys <= size, "at most one key a byte");
    return 0;
}
