#pragma once
#include <algorithm>
#include <string>
#include <string_view>

namespace meridock {

// Helpers for fixed-width text: left-aligned, filled with spaces; blank means
// all spaces.

inline bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The text cut or filled with spaces to exactly `length` characters.
inline std::string padRight(std::string_view text, size_t length) {
    std::string out(text.substr(0, std::min(text.size(), length)));
    out.resize(length, ' ');
    return out;
}

inline std::string_view trimRight(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// "a" to "z" to capitals; nothing else changes.
inline std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

}  // namespace meridock
