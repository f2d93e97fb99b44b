#include "services/terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "services/base/cp437.h"

namespace meridock {
namespace {

constexpr char kEscape = '\x1b';

// The keys that come as escape sequences, and their PC scan codes plain,
// with shift, with ctrl and with alt.
enum class Base { Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, BackTab, F1 };
enum Modifier { kNone, kShift, kCtrl, kAlt };

struct BaseScans {
    Base base;
    std::array<uint8_t, 4> scans;
};
constexpr BaseScans kBaseScans[] = {
    {Base::Up, {0x48, 0x48, 0x8D, 0x98}},      {Base::Down, {0x50, 0x50, 0x91, 0xA0}},
    {Base::Right, {0x4D, 0x4D, 0x74, 0x9D}},   {Base::Left, {0x4B, 0x4B, 0x73, 0x9B}},
    {Base::Home, {0x47, 0x47, 0x77, 0x97}},    {Base::End, {0x4F, 0x4F, 0x75, 0x9F}},
    {Base::PgUp, {0x49, 0x49, 0x84, 0x99}},    {Base::PgDn, {0x51, 0x51, 0x76, 0xA1}},
    {Base::Ins, {0x52, 0x52, 0x92, 0xA2}},     {Base::Del, {0x53, 0x53, 0x93, 0xA3}},
    {Base::BackTab, {0x0F, 0x0F, 0x94, 0xA5}},
};

// A function key F1-F10 is Base::F1 with an index.
struct KeyRef {
    Base base;
    int function = 0;  // 1-10 when base is F1
    Modifier modifier = kNone;
};

PcKey scanOf(KeyRef k) {
    if (k.base == Base::F1) {
        constexpr std::array<uint8_t, 4> kFirst = {key::kF1, key::kShiftF1, key::kCtrlF1,
                                                   key::kAltF1};
        return key::extended(static_cast<uint8_t>(kFirst[k.modifier] + k.function - 1));
    }
    for (const BaseScans& b : kBaseScans)
        if (b.base == k.base) return key::extended(b.scans[k.modifier]);
    return {};
}

// The xterm modifier parameter (1 + shift 1, alt 2, ctrl 4, meta 8) as the
// one modifier a PC key can carry; alt wins over ctrl, ctrl over shift.
Modifier modifierOf(int parameter) {
    int bits = parameter > 1 ? parameter - 1 : 0;
    if (bits & (2 | 8)) return kAlt;
    if (bits & 4) return kCtrl;
    if (bits & 1) return kShift;
    return kNone;
}

// Final letters of "ESC [ ... X" and "ESC O X".
struct LetterKey {
    char final;
    KeyRef key;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', {Base::Up}},    {'B', {Base::Down}},  {'C', {Base::Right}},   {'D', {Base::Left}},
    {'H', {Base::Home}},  {'F', {Base::End}},   {'P', {Base::F1, 1}},   {'Q', {Base::F1, 2}},
    {'R', {Base::F1, 3}}, {'S', {Base::F1, 4}}, {'Z', {Base::BackTab}},
};
// rxvt: shifted arrows as "ESC [a", ctrl arrows as "ESC Oa".
constexpr char kRxvtArrows[] = "abcd";
constexpr Base kArrowOrder[] = {Base::Up, Base::Down, Base::Right, Base::Left};

// Numbers of "ESC [ n ~".
struct TildeKey {
    int number;
    KeyRef key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, {Base::Home}},   {2, {Base::Ins}},     {3, {Base::Del}},    {4, {Base::End}},
    {5, {Base::PgUp}},   {6, {Base::PgDn}},    {7, {Base::Home}},   {8, {Base::End}},
    {11, {Base::F1, 1}}, {12, {Base::F1, 2}},  {13, {Base::F1, 3}}, {14, {Base::F1, 4}},
    {15, {Base::F1, 5}}, {17, {Base::F1, 6}},  {18, {Base::F1, 7}}, {19, {Base::F1, 8}},
    {20, {Base::F1, 9}}, {21, {Base::F1, 10}},
};
// F11-F20 on the Linux console and rxvt are the shifted F1-F10; xterm sends
// 25~ and on for its shifted F3 and on as well, but 23~ and 24~ are its own
// F11 and F12, which the PC keys here do not have.
constexpr int kShiftedFunctionNumbers[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};

// Keypad keys in application mode, "ESC O p" and so on.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view kKeypadChars = "*+,-./0123456789=";

std::optional<PcKey> altKey(uint8_t c) {
    if (uint8_t scan = key::altLetterScan(static_cast<char>(c))) return key::extended(scan);
    constexpr std::string_view kAltDigits = "1234567890-=";
    if (size_t i = kAltDigits.find(static_cast<char>(c)); i != std::string_view::npos)
        return key::extended(static_cast<uint8_t>(key::kAlt1 + i));
    return std::nullopt;
}

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that starts none.
size_t utf8Length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

KeyDecoder::Flavour keyFlavourFor(std::string_view term) {
    if (term == "linux" || term.starts_with("linux-") || term.starts_with("rxvt"))
        return KeyDecoder::Flavour::Vt220Shift;
    return KeyDecoder::Flavour::Xterm;
}

void KeyDecoder::feed(std::string_view bytes) {
    pending_.append(bytes);
    decode();
}

std::optional<PcKey> KeyDecoder::next() {
    if (keys_.empty()) return std::nullopt;
    PcKey k = keys_.front();
    keys_.pop_front();
    return k;
}

void KeyDecoder::decode() {
    size_t at = 0;
    while (at < pending_.size()) {
        Parsed p = parse(std::string_view(pending_).substr(at));
        if (p.length == 0) break;
        if (p.key) keys_.push_back(*p.key);
        at += p.length;
    }
    pending_.erase(0, at);
}

void KeyDecoder::expire() {
    while (!pending_.empty()) {
        if (pending_[0] != kEscape) {
            pending_.clear();  // an unfinished character
            break;
        }
        std::string_view rest = std::string_view(pending_).substr(1);
        if (rest.empty() || rest[0] == kEscape) {
            keys_.push_back(key::plain(key::kEsc));
            pending_.erase(0, 1);
            continue;
        }
        if (rest == "O") keys_.push_back(*altKey('O'));
        pending_.clear();
    }
}

KeyDecoder::Parsed KeyDecoder::parse(std::string_view s) const {
    auto b = static_cast<uint8_t>(s[0]);
    if (b == kEscape) {
        if (s.size() < 2) return {};
        char c = s[1];
        if (c == '[') return parseCsi(s, 2, false);
        if (c == 'O') return parseSs3(s, 2, false);
        if (c == kEscape) {
            // ESC before a sequence: ALT with that key; else two ESC keys.
            if (s.size() < 3) return {};
            if (s[2] == '[') return parseCsi(s, 3, true);
            if (s[2] == 'O') return parseSs3(s, 3, true);
            return {1, key::plain(key::kEsc)};
        }
        auto second = static_cast<uint8_t>(c);
        size_t length = utf8Length(second);
        if (length == 0) return {2, std::nullopt};
        if (s.size() < 1 + length) return {};
        return {1 + length, length == 1 ? altKey(second) : std::nullopt};
    }
    if (b == 0x7F || b == 0x08) return {1, key::plain(key::kBackspace)};
    // tmux sends the keypad ENTER as a line feed.
    if (b == '\n') return {1, key::plain(key::kEnter)};
    if (b == 0x00) return {1, key::extended(0x03)};  // ctrl @
    if (b < 0x80) return {1, key::plain(b)};

    size_t length = utf8Length(b);
    if (length < 2) return {1, std::nullopt};  // not UTF-8: dropped
    if (s.size() < length) {
        for (size_t i = 1; i < s.size(); ++i)
            if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return {i, std::nullopt};
        return {};
    }
    std::string cp437 = utf8ToCp437(s.substr(0, length));
    if (cp437.size() != 1 || cp437 == "?") return {length, std::nullopt};
    return {length, key::plain(static_cast<uint8_t>(cp437[0]))};
}

KeyDecoder::Parsed KeyDecoder::parseCsi(std::string_view s, size_t start, bool alt) const {
    constexpr size_t kLongest = 32;
    if (s.size() <= start) return {};
    if (s[start] == '[') {  // the Linux console: ESC [ [ A .. E for F1-F5
        if (s.size() <= start + 1) return {};
        char f = s[start + 1];
        if (f < 'A' || f > 'E') return {start + 2, std::nullopt};
        KeyRef ref{Base::F1, f - 'A' + 1, alt ? kAlt : kNone};
        return {start + 2, scanOf(ref)};
    }
    size_t j = start;
    while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F) ++j;
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F) ++j;
    if (j == s.size()) return s.size() > kLongest ? Parsed{s.size(), std::nullopt} : Parsed{};
    char final = s[j];
    size_t length = j + 1;
    if (final < 0x40 || final > 0x7E) return {j, std::nullopt};  // broken off: drop it

    // Parameters: numbers separated by ';'; anything else makes it unknown.
    int params[2] = {0, 0};
    int count = 0;
    for (size_t i = start; i < j; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            // Held at a number no key has, so that a long run of digits
            // cannot overflow.
            if (count <= 2) params[count - 1] = std::min(params[count - 1] * 10 + (c - '0'), 9999);
        } else if (c == ';') {
            count = count == 0 ? 2 : count + 1;
        } else {
            return {length, std::nullopt};
        }
    }
    if (count > 2) return {length, std::nullopt};
    Modifier modifier = modifierOf(params[1]);
    if (alt) modifier = kAlt;

    for (const LetterKey& k : kLetterKeys)
        if (k.final == final) {
            KeyRef ref = k.key;
            ref.modifier = ref.base == Base::BackTab && modifier == kShift ? kNone : modifier;
            return {length, scanOf(ref)};
        }
    for (int i = 0; i < 4; ++i)
        if (kRxvtArrows[i] == final)
            return {length, scanOf({kArrowOrder[i], 0, alt ? kAlt : kShift})};

    // ESC [ n ~, and rxvt's ESC [ n $ (shift), ^ (ctrl), @ (ctrl shift).
    if (final == '$')
        modifier = alt ? kAlt : kShift;
    else if (final == '^' || final == '@')
        modifier = alt ? kAlt : kCtrl;
    else if (final != '~')
        return {length, std::nullopt};
    for (const TildeKey& k : kTildeKeys)
        if (k.number == params[0]) {
            KeyRef ref = k.key;
            ref.modifier = modifier;
            return {length, scanOf(ref)};
        }
    for (int i = 0; i < 10; ++i)
        if (kShiftedFunctionNumbers[i] == params[0]) {
            if (flavour_ == Flavour::Xterm && i < 2) return {length, std::nullopt};
            KeyRef ref{Base::F1, i + 1, modifier == kNone ? kShift : modifier};
            return {length, scanOf(ref)};
        }
    return {length, std::nullopt};
}

KeyDecoder::Parsed KeyDecoder::parseSs3(std::string_view s, size_t start, bool alt) const {
    size_t j = start;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j == s.size()) return {};
    int parameter = 0;
    for (size_t i = start; i < j; ++i) parameter = std::min(parameter * 10 + (s[i] - '0'), 9999);
    Modifier modifier = alt ? kAlt : modifierOf(parameter);
    char final = s[j];
    size_t length = j + 1;
    for (const LetterKey& k : kLetterKeys)
        if (k.final == final && k.key.base != Base::BackTab) {
            KeyRef ref = k.key;
            ref.modifier = modifier;
            return {length, scanOf(ref)};
        }
    for (int i = 0; i < 4; ++i)
        if (kRxvtArrows[i] == final)
            return {length, scanOf({kArrowOrder[i], 0, alt ? kAlt : kCtrl})};
    if (final == 'M') return {length, key::plain(key::kEnter)};
    if (size_t i = kKeypadFinals.find(final); i != std::string_view::npos)
        return {length, key::plain(static_cast<uint8_t>(kKeypadChars[i]))};
    return {length, std::nullopt};
}

}  // namespace meridock
