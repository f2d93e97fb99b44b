/*
 * Turns the lister's argument into a directory to search and a pattern of names, by finding where
 * the last part of the path begins. A last part without a dot gets "*.*" added, and the split then
 * moves to the start of that addition.
 */
#include "lister/search_pattern.h"

namespace meridock {
namespace {

constexpr std::string_view kAllNames = "*.*";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

SearchPattern searchPattern(std::optional<std::string_view> argument) {
    SearchPattern pattern;
    std::string text(argument.value_or(kAllNames));

    // Drive, directories, and the last part split into name and extension.
    bool hasDrive = text.size() >= 2 && text[1] == ':' && isLetter(text[0]);
    size_t driveLength = hasDrive ? 2 : 0;
    size_t lastSeparator = text.find_last_of("\\/");
    size_t partStart = lastSeparator == std::string::npos ? driveLength : lastSeparator + 1;
    // This view points into text, so it must not be used once text has been appended to.
    std::string_view part = std::string_view(text).substr(partStart);
    bool hasExtension = part.find('.') != std::string_view::npos;

    if (!hasExtension) {
        char separator = lastSeparator == std::string::npos ? '\\' : text[lastSeparator];
        if (!part.empty()) text += separator;
        text += kAllNames;
        // "LETTERS" becomes "LETTERS\*.*", 11 characters long, so the names start at 8.
        partStart = text.size() - kAllNames.size();
    }
    pattern.text = text;
    pattern.directory = text.substr(0, partStart);
    pattern.names = text.substr(partStart);
    if (hasDrive) pattern.drive = upper(text[0]);
    return pattern;
}

}  // namespace meridock
