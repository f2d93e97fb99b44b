#include "services/screen/keys.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace meridock {
namespace {

TEST(KeysTest, KeyTextNamesThePcKeys) {
    struct Case {
        const char* text;
        PcKey key;
    };
    const Case cases[] = {
        {"a", key::plain('a')},           {"<Enter>", key::plain(13)},
        {"<Esc>", key::plain(27)},        {"<Bs>", key::plain(8)},
        {"<Space>", key::plain(' ')},     {"<lt>", key::plain('<')},
        {"<x82>", key::plain(0x82)},      {"<C-c>", key::plain(3)},
        {"<S-Tab>", key::extended(0x0F)}, {"<F1>", key::extended(0x3B)},
        {"<F10>", key::extended(0x44)},   {"<S-F1>", key::extended(0x54)},
        {"<C-F10>", key::extended(0x67)}, {"<A-F10>", key::extended(113)},
        {"<A-c>", key::extended(0x2E)},   {"<A-W>", key::extended(0x11)},
        {"<A-1>", key::extended(0x78)},   {"<A-0>", key::extended(0x81)},
        {"<A-->", key::extended(0x82)},   {"<A-=>", key::extended(0x83)},
        {"<PgDn>", key::extended(0x51)},  {"<C-PgUp>", key::extended(0x84)},
    };
    for (const Case& c : cases) {
        auto keys = parseKeys(c.text);
        ASSERT_EQ(keys.size(), 1u) << c.text;
        EXPECT_EQ(keys[0], c.key) << c.text;
    }
    EXPECT_EQ(parseKeys("R<Space><Esc>").size(), 3u);
    EXPECT_THROW(parseKeys("<Nope>"), std::invalid_argument);
    EXPECT_THROW(parseKeys("<Enter"), std::invalid_argument);
}

TEST(KeysTest, AltLetterScanCodes) {
    const std::pair<char, uint8_t> cases[] = {
        {'C', 0x2E}, {'W', 0x11}, {'I', 0x17}, {'D', 0x20}, {'O', 0x18}, {'R', 0x13},
        {'M', 0x32}, {'P', 0x19}, {'a', 0x1E}, {'Z', 0x2C}, {'1', 0},
    };
    for (auto [letter, scan] : cases) EXPECT_EQ(key::altLetterScan(letter), scan) << letter;
}

}  // namespace
}  // namespace meridock
