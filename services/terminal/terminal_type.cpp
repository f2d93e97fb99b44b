#include "services/terminal/terminal_type.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "services/base/fixed_text.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

// The compiled terminfo format (term(5)): a header of six little-endian
// 16-bit numbers, then the names, the booleans, the numbers (16 or 32 bits
// each by the magic number) and the offsets of the strings.
constexpr int kLegacyMagic = 0432;
constexpr int kWideNumbersMagic = 01036;
constexpr size_t kHeaderSize = 12;
constexpr size_t kCursorAddress = 10;  // the index of "cup" among the strings

std::vector<fs::path> terminfoDirectories() {
    std::vector<fs::path> directories;
    auto add = [&](const char* value) {
        if (value && *value) directories.emplace_back(value);
    };
    add(std::getenv("TERMINFO"));
    if (const char* home = std::getenv("HOME"); home && *home)
        directories.push_back(fs::path(home) / ".terminfo");
    const char* system[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    std::string_view list = std::getenv("TERMINFO_DIRS") ? std::getenv("TERMINFO_DIRS") : "";
    while (!list.empty()) {
        size_t colon = list.find(':');
        std::string_view entry = list.substr(0, colon);
        if (entry.empty()) {
            for (const char* s : system) directories.emplace_back(s);  // "" = the defaults
        } else {
            directories.emplace_back(entry);
        }
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    for (const char* s : system) directories.emplace_back(s);
    return directories;
}

std::optional<std::string> readEntry(std::string_view term) {
    // A name with a slash or a leading dot is not a terminal name.
    if (term.empty() || term.find('/') != std::string_view::npos || term.front() == '.')
        return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    const unsigned char first = static_cast<unsigned char>(term.front());
    const std::string letterFolder(1, term.front());
    const std::string hexFolder{kHex[first >> 4], kHex[first & 15]};
    for (const fs::path& directory : terminfoDirectories()) {
        for (const std::string& folder : {letterFolder, hexFolder}) {
            std::ifstream in(directory / folder / std::string(term), std::ios::binary);
            if (in) return std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return std::nullopt;
}

int number16(std::string_view bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

bool namesUtf8(std::string_view codeset) {
    std::string upper = upperAscii(codeset);
    return upper.find("UTF-8") != std::string::npos || upper.find("UTF8") != std::string::npos;
}

}  // namespace

std::optional<bool> terminfoHasCursorAddressing(std::string_view term) {
    std::optional<std::string> entry = readEntry(term);
    if (!entry || entry->size() < kHeaderSize) return std::nullopt;
    const std::string_view bytes = *entry;
    const int magic = number16(bytes, 0);
    if (magic != kLegacyMagic && magic != kWideNumbersMagic) return std::nullopt;
    const size_t names = static_cast<size_t>(number16(bytes, 2));
    const size_t booleans = static_cast<size_t>(number16(bytes, 4));
    const size_t numbers = static_cast<size_t>(number16(bytes, 6));
    const size_t strings = static_cast<size_t>(number16(bytes, 8));
    size_t at = kHeaderSize + names + booleans;
    at += at % 2;  // the numbers start on an even byte
    at += numbers * (magic == kWideNumbersMagic ? 4 : 2);
    if (strings <= kCursorAddress) return false;
    at += kCursorAddress * 2;
    if (at + 2 > bytes.size()) return std::nullopt;
    const int offset = number16(bytes, at);
    return offset != 0xFFFF && offset != 0xFFFE;  // absent, cancelled
}

std::optional<std::string> unusableTerminal(const char* term) {
    constexpr std::string_view kAdvice = "; start it in xterm, tmux, screen or the Linux console";
    if (!term || !*term) return "TERM is not set" + std::string(kAdvice);
    const std::string name = term;
    if (name == "dumb" || terminfoHasCursorAddressing(name) == false)
        return "TERM=" + name + " cannot place the cursor" + std::string(kAdvice);
    return std::nullopt;
}

bool localeIsUtf8() {
    const char* named = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            named = value;
            break;
        }
    }
    // Character tests on code page 437 text must not change with the
    // user's locale, so the program's own is put back at once.
    const std::string own = std::setlocale(LC_CTYPE, nullptr);
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "")) {
        utf8 = namesUtf8(nl_langinfo(CODESET));
        std::setlocale(LC_CTYPE, own.c_str());
    } else {
        utf8 = named && namesUtf8(named);
    }
    return utf8;
}

bool insideGnuScreen(const char* term, const char* sty, const char* tmux) {
    auto set = [](const char* value) { return value && *value; };
    std::string_view name = term ? term : "";
    bool screenName = name == "screen" || name.starts_with("screen.") || name.starts_with("screen-");
    return screenName && (set(sty) || !set(tmux));
}

}  // namespace meridock
