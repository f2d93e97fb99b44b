#include "services/screen/keys.h"

#include <array>
#include <stdexcept>
#include <string>

namespace meridock {

namespace key {

}  // namespace key

namespace {

struct NamedKey {
    std::string_view name;
    PcKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", key::plain(key::kEnter)},
    {"Esc", key::plain(key::kEsc)},
    {"Space", key::plain(key::kSpace)},
    {"Tab", key::plain(key::kTab)},
    {"S-Tab", key::extended(key::kShiftTab)},
    {"Bs", key::plain(key::kBackspace)},
    {"Del", key::extended(key::kDel)},
    {"Ins", key::extended(key::kIns)},
    {"Up", key::extended(key::kUp)},
    {"Down", key::extended(key::kDown)},
    {"Left", key::extended(key::kLeft)},
    {"Right", key::extended(key::kRight)},
    {"Home", key::extended(key::kHome)},
    {"End", key::extended(key::kEnd)},
    {"PgUp", key::extended(key::kPgUp)},
    {"PgDn", key::extended(key::kPgDn)},
    {"C-PgUp", key::extended(key::kCtrlPgUp)},
    {"C-PgDn", key::extended(key::kCtrlPgDn)},
    {"C-Left", key::extended(key::kCtrlLeft)},
    {"C-Right", key::extended(key::kCtrlRight)},
    {"C-Home", key::extended(key::kCtrlHome)},
    {"C-End", key::extended(key::kCtrlEnd)},
    {"lt", key::plain('<')},
};

// <F1>..<F10>, with an optional "S-", "C-" or "A-" in front.
bool functionKey(std::string_view name, PcKey& out) {
    uint8_t first = key::kF1;
    if (name.size() > 2 && name[1] == '-') {
        switch (name[0]) {
            case 'S':
                first = key::kShiftF1;
                break;
            case 'C':
                first = key::kCtrlF1;
                break;
            case 'A':
                first = key::kAltF1;
                break;
            default:
                return false;
        }
        name.remove_prefix(2);
    }
    if (name.size() < 2 || name[0] != 'F') return false;
    std::string_view digits = name.substr(1);
    if (digits != "10" && (digits.size() != 1 || digits[0] < '1' || digits[0] > '9')) return false;
    int n = digits == "10" ? 10 : digits[0] - '0';
    out = key::extended(static_cast<uint8_t>(first + n - 1));
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

PcKey namedKey(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (k.name == name) return k.key;
    PcKey out;
    if (functionKey(name, out)) return out;
    if (name.size() == 3 && name[1] == '-') {
        char c = name[2];
        if (name[0] == 'A') {
            if (uint8_t scan = key::altLetterScan(c)) return key::extended(scan);
            constexpr std::string_view kAltDigits = "1234567890-=";
            if (size_t i = kAltDigits.find(c); i != std::string_view::npos)
                return key::extended(static_cast<uint8_t>(key::kAlt1 + i));
        }
        if (name[0] == 'C' && key::altLetterScan(c))
            return key::plain(static_cast<uint8_t>((c | 0x20) - 'a' + 1));
    }
    if (name.size() == 3 && name[0] == 'x') {
        int high = hexDigit(name[1]), low = hexDigit(name[2]);
        if (high >= 0 && low >= 0) return key::plain(static_cast<uint8_t>(high * 16 + low));
    }
    throw std::invalid_argument("unknown key name <" + std::string(name) + ">");
}

}  // namespace

std::vector<PcKey> parseKeys(std::string_view script) {
    std::vector<PcKey> keys;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '<') {
            keys.push_back(key::plain(static_cast<uint8_t>(script[i])));
            continue;
        }
        size_t close = script.find('>', i + 1);
        if (close == std::string_view::npos)
            throw std::invalid_argument("unclosed key name in \"" + std::string(script) + "\"");
        keys.push_back(namedKey(script.substr(i + 1, close - i - 1)));
        i = close;
    }
    return keys;
}

}  // namespace meridock
