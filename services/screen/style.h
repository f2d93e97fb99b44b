#pragma once
#include <cstdint>
#include <optional>

namespace meridock {

// A colour as three components red, green, blue of 0-7; a component of 4 or
// more switches that colour bit on.
struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

namespace colour {
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBlue{0, 0, 7};
constexpr Rgb kGreen{0, 5, 0};
constexpr Rgb kCyan{0, 5, 7};
constexpr Rgb kRed{7, 0, 0};
constexpr Rgb kMagenta{7, 0, 7};
constexpr Rgb kYellow{7, 7, 0};
constexpr Rgb kWhite{7, 7, 7};
}  // namespace colour

// Foreground and background (left open: the form's colours apply, else light
// grey on black) and the four flags.
struct TextStyle {
    std::optional<Rgb> foreground;
    std::optional<Rgb> background;
    bool bright = false;
    bool underline = false;  // monochrome only: colours ignored, foreground blue
    bool reverse = false;
    bool blinking = false;
};

// Shorthands for the styles the modules use.
constexpr TextStyle style(Rgb fg, Rgb bg, bool bright = false, bool blinking = false) {
    return TextStyle{fg, bg, bright, false, false, blinking};
}
constexpr TextStyle brightStyle(Rgb fg, Rgb bg) { return style(fg, bg, true); }
constexpr TextStyle kReverseStyle{std::nullopt, std::nullopt, false, false, true, false};
constexpr TextStyle kInvisibleStyle = style(colour::kBlack, colour::kBlack);

constexpr uint8_t kDefaultAttribute = 0x07;  // light grey on black

// The PC attribute byte of a style: the colour bits of the triples, bright sets
// bit 3, blinking bit 7, reverse swaps the two halves. Open colours come from
// formAttribute. On a monochrome display underline gives foreground blue.
uint8_t attributeOf(const TextStyle& style, uint8_t formAttribute = kDefaultAttribute,
                    bool monochrome = false);

// The 3-bit PC colour number (bit 0 blue, bit 1 green, bit 2 red) of a triple.
constexpr uint8_t colourBits(Rgb c) {
    return static_cast<uint8_t>((c.blue >= 4 ? 1 : 0) | (c.green >= 4 ? 2 : 0) |
                                (c.red >= 4 ? 4 : 0));
}

}  // namespace meridock
