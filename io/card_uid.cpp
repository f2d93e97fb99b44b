/*
 * Derives a stable card UID from a client's SORT-KEY. cardUid puts the namespace bytes before the
 * key, hashes the whole with the local sha1, sets the version and variant bits and writes the
 * first 16 bytes as a UUID. There is no stored state, so the same key gives the same text on each
 * run.
 */
#include "io/card_uid.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "services/base/fixed_text.h"

namespace meridock {
namespace {

// Part of every UID: changing one byte would give all clients new ones.
constexpr std::array<uint8_t, 16> kNamespace = {0x63, 0x55, 0x16, 0xd7, 0x82, 0xd6, 0x48, 0x03,
                                                0x9e, 0x97, 0xd7, 0x42, 0xce, 0xf1, 0xc4, 0x6c};

// bits must be from 1 to 31, as a shift by 32 is undefined; the calls here use 1, 5 and 30.
uint32_t rotate(uint32_t value, int bits) { return value << bits | value >> (32 - bits); }

// SHA-1 (FIPS 180-4) of the bytes.
std::array<uint8_t, 20> sha1(std::string message) {
    // Taken before the padding, which must not count towards the length.
    uint64_t bitLength = uint64_t(message.size()) * 8;
    // Pads to whole 64-byte blocks. A message of 19 bytes gets 0x80, then 36 zeros up to 56, then
    // the 8 bytes of its length, 64 in all.
    message += char(0x80);
    while (message.size() % 64 != 56) message += char(0);
    for (int shift = 56; shift >= 0; shift -= 8) message += char(bitLength >> shift);
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            // Read as unsigned bytes, because a plain char above 0x7F could be negative and spoil
            // the word's upper bits.
            const auto* b = reinterpret_cast<const uint8_t*>(message.data() + block + 4 * i);
            w[i] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        }
        for (int i = 16; i < 80; ++i) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else f = b ^ c ^ d, k = 0xCA62C1D6;
            uint32_t next = rotate(a, 5) + f + e + k + w[i];
            // Runs from e back to a, so each variable takes its neighbour's old value before that
            // is overwritten.
            e = d, d = c, c = rotate(b, 30), b = a, a = next;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    std::array<uint8_t, 20> digest;
    // High byte first: byte 5 is h[1] shifted right by 16.
    for (int i = 0; i < 20; ++i) digest[i] = uint8_t(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

}  // namespace

std::string cardUid(std::string_view sortKey) {
    std::string name(kNamespace.begin(), kNamespace.end());
    // Without the trim, a padded key and the same key unpadded would get different UIDs.
    name += trimRight(sortKey);
    std::array<uint8_t, 20> digest = sha1(name);
    // Keeps the low four bits, so 0xA7 becomes 0x57.
    digest[6] = uint8_t((digest[6] & 0x0F) | 0x50);  // version 5
    digest[8] = uint8_t((digest[8] & 0x3F) | 0x80);  // the RFC variant
    std::string text = "urn:uuid:";
    // The last 4 of the 20 digest bytes are dropped; the dashes give groups of 8, 4, 4, 4 and 12
    // digits.
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        text += hex;
    }
    return text;
}

}  // namespace meridock
