#include "services/terminal/ascii_lookalike.h"

#include <string_view>

namespace meridock {
namespace {

// Bytes 0x00-0x1F: the PC's symbols (smileys, suits, notes, arrows).
constexpr std::string_view kSymbols = " oo*****#o#oodd*><|!PS_|^v><L-^v";
static_assert(kSymbols.size() == 0x20);

// Bytes 0x80-0xFF, a line of sixteen each.
constexpr std::string_view kUpperHalf =
    "CueaaaaceeeiiiAA"  // 0x80 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf"  // 0x90 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--%%!<>"  // 0xA0 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    ".:#|++++++|+++++"  // 0xB0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"  // 0xC0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#####"  // 0xD0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "aBGpSsutFOOd8fen"  // 0xE0 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><()/~o..vn2# ";  // 0xF0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ (no-break space)
static_assert(kUpperHalf.size() == 0x80);

constexpr char kHouse = '^';  // 0x7F ⌂

}  // namespace

char asciiLookalike(uint8_t cp437) {
    if (cp437 < 0x20) return kSymbols[cp437];
    if (cp437 == 0x7F) return kHouse;
    if (cp437 < 0x80) return static_cast<char>(cp437);
    return kUpperHalf[cp437 - 0x80];
}

}  // namespace meridock
