#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace meridock {

// A colour rule: files whose extension is `name` (compared in capitals) are
// shown in `colour`, a PC attribute byte.
struct ColourRule {
    std::string name;
    uint8_t colour = 0;
};

// The lister's colours from "tintlist.cfg".
struct ColourConfig {
    bool found = false;             // the file was there
    std::vector<ColourRule> rules;  // at most kMaxRules, in file order
    uint8_t fileColour = 7;         // names no rule matches
    uint8_t directoryColour = 15;   // subdirectory names and their <DIR> mark
    uint8_t sizeColour = 14;        // file sizes

    static constexpr size_t kMaxRules = 30;
    static constexpr size_t kLineLength = 49;  // a longer line is read as several

    // The colour of a file's name: that of the last rule naming its extension
    // (the text after its first "." up to a further "."), else the file colour.
    uint8_t fileNameColour(std::string_view name) const;
};

// The rules of the file's text (code page 437). Lines that are empty or begin
// with ";" are skipped. Any other line is a rule NAME=value: the name is the
// text before the first "=" without the blanks around it, the colour the
// decimal number at the start of the value (blanks before it allowed). A value
// without digits, or with a number over 255, gives 0. The first three rules
// also set the file, directory and size colours; one that is missing gives 0.
ColourConfig parseColourConfig(std::string_view text);

// Reads "tintlist.cfg" from the directory (the name matched without regard to
// case). Without it, the default colours, and `found` is false.
ColourConfig loadColourConfig(const std::filesystem::path& directory);

// The extension of a name as the rules see it: after the first "." up to a
// further "." or the end; empty when the name has no ".".
std::string_view extensionOf(std::string_view name);

}  // namespace meridock
