#include "services/files/file_names.h"

#include <algorithm>
#include <string>
#include <vector>

#include "services/base/cp437.h"
#include "services/base/settings.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

// The entry of `directory` named `part` whatever its case: the exact name when
// it exists, else the first match in name order, else `part` as given.
std::string matchEntry(const fs::path& directory, const std::string& part) {
    std::error_code error;
    if (fs::exists(directory / part, error)) return part;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(directory.empty() ? fs::path(".") : directory, error), end;
         !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (sameIgnoringCase(entry, part)) matches.push_back(std::move(entry));
    }
    if (matches.empty()) return part;
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

fs::path resolveFileName(std::string_view name, const Settings& settings) {
    size_t first = name.find_first_not_of(' ');
    size_t last = name.find_last_not_of(' ');
    if (first == std::string_view::npos) return {};
    name = name.substr(first, last - first + 1);

    fs::path path;
    if (name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0])) {
        path = settings.driveDirectory(name[0]);
        name.remove_prefix(2);
    } else if (isSeparator(name.front())) {
        path = "/";
    } else if (settings.folder() != ".") {
        path = settings.folder();
    }

    // Names are code page 437 in memory and UTF-8 on disk.
    std::string text = cp437ToUtf8(name);
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = begin;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        std::string part = text.substr(begin, end - begin);
        if (!part.empty()) {
            if (part == "." || part == "..")
                path /= part;
            else
                path /= matchEntry(path, part);
        }
        begin = end + 1;
    }
    return path;
}

}  // namespace meridock
