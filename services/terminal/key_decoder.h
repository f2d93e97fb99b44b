#pragma once
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "services/screen/keys.h"

namespace meridock {

// Turns the bytes a terminal sends into PC keys, by table: the xterm family
// (both cursor-key modes, "ESC [1;5A" modifiers: 2 shift, 3 alt, 5 ctrl),
// tmux and GNU screen, rxvt and the Linux console ("ESC [[A" for F1).
// ALT+key arrives as ESC and the key, Backspace as 0x7F, text as UTF-8
// (mapped to code page 437). A sequence it does not know is swallowed whole;
// a character the code page lacks is dropped.
class KeyDecoder {
public:
    // How "ESC [23~" .. "ESC [34~" are read: as F11-F20 (xterm, tmux,
    // screen), or as shift F1-F10 (the Linux console, rxvt).
    enum class Flavour { Xterm, Vt220Shift };
    explicit KeyDecoder(Flavour flavour = Flavour::Xterm) : flavour_(flavour) {}

    // Bytes as read; every whole key in them becomes available from next().
    void feed(std::string_view bytes);
    std::optional<PcKey> next();
    // The bytes so far end in a bare ESC or an unfinished sequence: more may
    // be on the way.
    bool incomplete() const { return !pending_.empty(); }
    // Nothing more came in time: a bare ESC is the ESC key, "ESC O" is
    // ALT+O, any other unfinished sequence is dropped.
    void expire();

private:
    struct Parsed {
        size_t length = 0;  // 0: unfinished
        std::optional<PcKey> key;
    };
    Parsed parse(std::string_view bytes) const;
    Parsed parseCsi(std::string_view bytes, size_t start, bool alt) const;
    Parsed parseSs3(std::string_view bytes, size_t start, bool alt) const;
    void decode();

    Flavour flavour_;
    std::string pending_;
    std::deque<PcKey> keys_;
};

// The flavour for a terminal type ($TERM).
KeyDecoder::Flavour keyFlavourFor(std::string_view term);

}  // namespace meridock
