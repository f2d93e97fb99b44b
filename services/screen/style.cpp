#include "services/screen/style.h"

namespace meridock {

uint8_t attributeOf(const TextStyle& style, uint8_t formAttribute, bool monochrome) {
    uint8_t foreground;  // low nibble: colour bits and intensity
    uint8_t background;  // 3 colour bits
    if (monochrome) {
        foreground = style.underline ? 0x01 : 0x07;
        background = 0;
    } else {
        foreground = style.foreground ? colourBits(*style.foreground) : (formAttribute & 0x0F);
        background = style.background ? colourBits(*style.background)
                                      : static_cast<uint8_t>((formAttribute >> 4) & 0x07);
    }
    if (style.bright) foreground |= 0x08;
    if (style.reverse) {
        // The colours change places; intensity and blink stay where they are.
        uint8_t intensity = foreground & 0x08;
        uint8_t swapped = background;
        background = foreground & 0x07;
        foreground = static_cast<uint8_t>(swapped | intensity);
    }
    uint8_t attribute = static_cast<uint8_t>(foreground | (background << 4));
    if (style.blinking) attribute |= 0x80;
    return attribute;
}

}  // namespace meridock
