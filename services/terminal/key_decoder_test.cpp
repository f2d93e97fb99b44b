/*
 * Feeds literal terminal byte strings to KeyDecoder and compares the PC keys that come out. The
 * table tests go through decodeAll, which also expires the decoder, so a sequence left unfinished
 * at the end of the input is settled before the keys are collected. The tests about waiting and
 * split input hold a decoder of their own, because there the state between two calls is what
 * counts.
 */
#include "services/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace meridock {
namespace {

// Complete sequences are queued by feed() already, so expire() changes nothing for them; it
// matters for input that ends in a bare ESC or a partial sequence, which would otherwise stay
// pending and give no key.
std::vector<PcKey> decodeAll(std::string_view bytes,
                             KeyDecoder::Flavour flavour = KeyDecoder::Flavour::Xterm) {
    KeyDecoder decoder(flavour);
    decoder.feed(bytes);
    decoder.expire();
    std::vector<PcKey> keys;
    while (auto k = decoder.next()) keys.push_back(*k);
    return keys;
}

struct Sequence {
    // Read up to the first NUL when turned into a string_view, so a sequence holding a 0x00 byte
    // cannot be a row here.
    const char* bytes;
    PcKey key;
    const char* what;
};

// What tmux 3.3 (and xterm, GNU screen) send, as read from a pane in raw mode.
const Sequence kXtermSequences[] = {
    {"\x1bOP", key::function(1), "F1"},
    {"\x1bOS", key::function(4), "F4"},
    {"\x1b[15~", key::function(5), "F5"},
    {"\x1b[21~", key::function(10), "F10"},
    {"\x1b[11~", key::function(1), "F1 vt220"},
    {"\x1b[1;2P", key::extended(key::kShiftF1), "shift F1"},
    {"\x1b[15;2~", key::extended(key::kShiftF1 + 4), "shift F5"},
    {"\x1b[1;5P", key::extended(key::kCtrlF1), "ctrl F1"},
    {"\x1b[15;5~", key::extended(key::kCtrlF1 + 4), "ctrl F5"},
    {"\x1b[1;3P", key::extended(key::kAltF1), "alt F1"},
    {"\x1b[21;3~", key::extended(113), "alt F10"},
    {"\x1bO2P", key::extended(key::kShiftF1), "shift F1, old style"},
    {"\x1b\x1bOP", key::extended(key::kAltF1), "alt F1, ESC prefix"},
    {"\x1b[1~", key::extended(key::kHome), "Home (tmux, screen)"},
    {"\x1b[4~", key::extended(key::kEnd), "End (tmux, screen)"},
    {"\x1b[H", key::extended(key::kHome), "Home"},
    {"\x1b[F", key::extended(key::kEnd), "End"},
    {"\x1bOH", key::extended(key::kHome), "Home, application mode"},
    {"\x1b[5~", key::extended(key::kPgUp), "PgUp"},
    {"\x1b[6~", key::extended(key::kPgDn), "PgDn"},
    {"\x1b[5;5~", key::extended(key::kCtrlPgUp), "ctrl PgUp"},
    {"\x1b[6;5~", key::extended(key::kCtrlPgDn), "ctrl PgDn"},
    {"\x1b[2~", key::extended(key::kIns), "Ins"},
    {"\x1b[3~", key::extended(key::kDel), "Del"},
    {"\x1b[A", key::extended(key::kUp), "Up"},
    {"\x1bOB", key::extended(key::kDown), "Down, application mode"},
    {"\x1b[D", key::extended(key::kLeft), "Left"},
    {"\x1bOC", key::extended(key::kRight), "Right, application mode"},
    {"\x1b[1;5D", key::extended(key::kCtrlLeft), "ctrl Left"},
    {"\x1b[1;5C", key::extended(key::kCtrlRight), "ctrl Right"},
    {"\x1b[1;2A", key::extended(key::kUp), "shift Up"},
    {"\x1b[1;5H", key::extended(key::kCtrlHome), "ctrl Home"},
    {"\x1b[Z", key::extended(key::kShiftTab), "shift Tab"},
    {"\x1b"
     "c",
     key::extended(0x2E), "alt C"},
    {"\x1bW", key::extended(0x11), "alt W (shifted)"},
    {"\x1bi", key::extended(0x17), "alt I"},
    {"\x1b"
     "d",
     key::extended(0x20), "alt D"},
    {"\x1br", key::extended(0x13), "alt R"},
    {"\x1bm", key::extended(0x32), "alt M"},
    {"\x1bp", key::extended(0x19), "alt P"},
    {"\x1b"
     "1",
     key::extended(key::kAlt1), "alt 1"},
    {"\x1b=", key::extended(key::kAlt1 + 11), "alt ="},
    {"\x7f", key::plain(key::kBackspace), "Backspace"},
    {"\x08", key::plain(key::kBackspace), "ctrl H"},
    {"\r", key::plain(key::kEnter), "Enter"},
    {"\n", key::plain(key::kEnter), "keypad Enter (tmux)"},
    {"\x1bOM", key::plain(key::kEnter), "keypad Enter, application mode"},
    {"\t", key::plain(key::kTab), "Tab"},
    {"\x03", key::plain(3), "ctrl C is a key"},
    {"\xc3\xa9", key::plain(0x82), "e acute as UTF-8"},
    {"\xe2\x94\x80", key::plain(0xC4), "a box line"},
    {"\x1bOp", key::plain('0'), "keypad 0, application mode"},
};

// Each row must give exactly one key, so leftover bytes turning into text fail too. For example
// "ESC [15;5~" has parameters 15 and 5: 15 is F5, 5 - 1 = 4 is the ctrl bit, and the scan code is
// kCtrlF1 + 5 - 1.
TEST(KeyDecoderTest, RealSequencesOfTheXtermFamily) {
    for (const Sequence& s : kXtermSequences) {
        auto keys = decodeAll(s.bytes);
        // Stops the test on a wrong count, since keys[0] does not exist when nothing was decoded.
        ASSERT_EQ(keys.size(), 1u) << s.what;
        EXPECT_EQ(keys[0], s.key) << s.what;
    }
}

// Of these rows only 23~ depends on the flavour: Xterm swallows it. 23 and 34 are the first and
// last of the ten shifted function numbers, hence the offsets 0 and 9.
const Sequence kConsoleSequences[] = {
    {"\x1b[[A", key::function(1), "F1"},
    {"\x1b[[E", key::function(5), "F5"},
    {"\x1b[17~", key::function(6), "F6"},
    {"\x1b[23~", key::extended(key::kShiftF1), "shift F1"},
    {"\x1b[34~", key::extended(key::kShiftF1 + 9), "shift F10"},
    {"\x1b[1~", key::extended(key::kHome), "Home"},
    {"\x1b[4~", key::extended(key::kEnd), "End"},
    {"\x1b\x1b[[A", key::extended(key::kAltF1), "alt F1"},
    {"\x1b[2^", key::extended(0x92), "ctrl Ins (rxvt)"},
    {"\x1b[a", key::extended(key::kUp), "shift Up (rxvt)"},
};

TEST(KeyDecoderTest, TheLinuxConsoleAndRxvt) {
    for (const Sequence& s : kConsoleSequences) {
        auto keys = decodeAll(s.bytes, KeyDecoder::Flavour::Vt220Shift);
        ASSERT_EQ(keys.size(), 1u) << s.what;
        EXPECT_EQ(keys[0], s.key) << s.what;
    }
    EXPECT_EQ(keyFlavourFor("linux"), KeyDecoder::Flavour::Vt220Shift);
    EXPECT_EQ(keyFlavourFor("rxvt-unicode-256color"), KeyDecoder::Flavour::Vt220Shift);
    EXPECT_EQ(keyFlavourFor("tmux-256color"), KeyDecoder::Flavour::Xterm);
}

// The "x" after each sequence checks the length the parser reports: too short and the tail would
// show up as extra keys, too long and the "x" would be lost.
TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
    // F11 and F12 (xterm), a mouse-free report, a private mode answer, alt
    // with a key the PC has no code for: none of them becomes text.
    const char* unknown[] = {"\x1b[23~",
                             "\x1b[24;5~",
                             "\x1b[?1;2c",
                             "\x1b[200~",
                             "\x1b[99z",
                             "\x1b"
                             "!",
                             "\x1bOz",
                             "\x1b\r"};
    for (const char* bytes : unknown) {
        auto keys = decodeAll(std::string(bytes) + "x");
        // Skips the leading ESC, so that a failure message does not send the sequence itself to
        // the terminal showing it.
        ASSERT_EQ(keys.size(), 1u) << bytes + 1;
        EXPECT_EQ(keys[0], key::plain('x')) << bytes + 1;
    }
}

TEST(KeyDecoderTest, SeveralKeysInOneChunk) {
    auto keys = decodeAll("ab\x1b[A\x1bOP\x7f\r");
    const std::vector<PcKey> expected = {key::plain('a'),  key::plain('b'), key::extended(key::kUp),
                                         key::function(1), key::plain(8),   key::plain(13)};
    EXPECT_EQ(keys, expected);
}

// The decoder has no clock: the caller decides when the wait is over by calling expire(), so the
// test needs no sleep.
TEST(KeyDecoderTest, ALoneEscWaitsForMoreThenIsTheEscKey) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    EXPECT_FALSE(decoder.next());
    EXPECT_TRUE(decoder.incomplete());
    decoder.expire();
    // An empty optional never equals a key, so this also checks that one came.
    EXPECT_EQ(decoder.next(), key::plain(key::kEsc));
    EXPECT_FALSE(decoder.incomplete());
}

// The first three chunks join to "ESC [15;5~", ctrl F5. The third also brings two bytes of a
// three-byte character, which must stay pending until 0x80 completes it. Calling expire() in
// between would drop them.
TEST(KeyDecoderTest, ASequenceSplitOverChunksIsOneKey) {
    KeyDecoder decoder;
    decoder.feed("\x1b[1");
    EXPECT_TRUE(decoder.incomplete());
    decoder.feed("5;5");
    EXPECT_FALSE(decoder.next());
    decoder.feed("~\xe2\x94");
    EXPECT_EQ(decoder.next(), key::extended(key::kCtrlF1 + 4));
    decoder.feed("\x80");
    EXPECT_EQ(decoder.next(), key::plain(0xC4));
}

// With two ESCs, expire() takes one off as a key and goes round again for the other. The last two
// cases are cleared without a key, so their bytes never appear as text.
TEST(KeyDecoderTest, UnfinishedSequencesWhenTimeRunsOut) {
    struct Case {
        const char* bytes;
        std::vector<PcKey> keys;
    };
    const Case cases[] = {
        {"\x1bO", {key::extended(0x18)}},  // ALT+O
        {"\x1b\x1b", {key::plain(key::kEsc), key::plain(key::kEsc)}},
        {"\x1b[1;", {}},
        {"\xe2\x94", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.bytes + 1;
}

}  // namespace
}  // namespace meridock
