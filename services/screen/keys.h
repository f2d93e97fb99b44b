#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace meridock {

// A key as the PC keyboard gives it: a character code, or code 0 and the scan
// code of an extended key.
struct PcKey {
    uint8_t code = 0;
    uint8_t scan = 0;
    bool extended() const { return code == 0; }
    friend constexpr bool operator==(PcKey, PcKey) = default;
};

namespace key {
constexpr uint8_t kEnter = 13, kEsc = 27, kBackspace = 8, kTab = 9, kSpace = 32;
// Scan codes of extended keys.
constexpr uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kPgUp = 0x49,
                  kPgDn = 0x51, kHome = 0x47, kEnd = 0x4F, kIns = 0x52, kDel = 0x53,
                  kShiftTab = 0x0F, kCtrlPgUp = 0x84, kCtrlPgDn = 0x76, kCtrlLeft = 0x73,
                  kCtrlRight = 0x74, kCtrlHome = 0x77, kCtrlEnd = 0x75;
constexpr uint8_t kF1 = 0x3B;       // F1-F10: 0x3B-0x44
constexpr uint8_t kShiftF1 = 0x54;  // shift F1-F10: 0x54-0x5D
constexpr uint8_t kCtrlF1 = 0x5E;   // ctrl F1-F10: 0x5E-0x67
constexpr uint8_t kAltF1 = 0x68;    // alt F1-F10: 0x68-0x71 (ALT+F10 is 113)
constexpr uint8_t kAlt1 = 0x78;     // alt 1 .. alt = : 0x78-0x83
constexpr PcKey plain(uint8_t c) { return PcKey{c, 0}; }
constexpr PcKey extended(uint8_t scan) { return PcKey{0, scan}; }
constexpr PcKey function(int n) { return extended(static_cast<uint8_t>(kF1 + n - 1)); }
// PC scan codes of the letter keys, 'A' to 'Z'.
constexpr std::array<uint8_t, 26> kLetterScans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// The PC scan code of ALT + a letter ('A'..'Z' or 'a'..'z'), 0 for anything else.
constexpr uint8_t altLetterScan(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    if (letter < 'A' || letter > 'Z') return 0;
    return kLetterScans[static_cast<size_t>(letter - 'A')];
}
// ALT + a letter, ALT + a function key (1-10).
constexpr PcKey alt(char letter) { return extended(altLetterScan(letter)); }
constexpr PcKey altFunction(int n) { return extended(static_cast<uint8_t>(kAltF1 + n - 1)); }
static_assert(alt('M') == extended(0x32) && altFunction(10) == extended(113));
}  // namespace key

// Keys written as text, for tests and scripts: plain characters stand for
// themselves; names in angle brackets for the others:
//   <Enter> <Esc> <Space> <Tab> <S-Tab> <Bs> <Del> <Ins> <Up> <Down> <Left>
//   <Right> <Home> <End> <PgUp> <PgDn> <C-PgUp> <C-PgDn> <C-Left> <C-Right>
//   <C-Home> <C-End> <F1>..<F10> <S-F1>.. <C-F1>.. <A-F1>.. <A-a>..<A-z>
//   <A-1>..<A-9> <A-0> <A--> <A-=> <C-a>..<C-z> <lt> (a '<') <xHH> (byte HH)
// An unknown name throws std::invalid_argument.
std::vector<PcKey> parseKeys(std::string_view script);

}  // namespace meridock
