/*
 * Turns the text of a colour file into an ordered list of extension rules and picks a file name's
 * colour from that list. Loading finds the file, converts its bytes to code page 437 and passes
 * them to the parser, which makes a rule of each piece of a line that is no comment. Rule names
 * and looked-up extensions both go through upperAscii, so plain equality compares them. A
 * configuration is filled once by the parser, and lookups only read it.
 */
#include "lister/colour_config.h"

#include <fstream>
#include <sstream>

#include "services/base/cp437.h"
#include "services/base/fixed_text.h"
#include "services/base/supplied_files.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileName = "tintlist.cfg";
constexpr std::string_view kBlanks = " \t";
constexpr char kEndOfFile = '\x1A';  // Ctrl-Z, where files from the PC may end

std::string_view trimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The number at the start of a value, 0 when there is none or it is too large.
uint8_t colourOf(std::string_view value) {
    // An empty or blank value gives npos here, which fails the loop's bound, so the result is 0.
    size_t at = value.find_first_not_of(kBlanks);
    unsigned number = 0;
    bool digits = false;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        digits = true;
        number = number * 10 + static_cast<unsigned>(value[at] - '0');
        // Tested after each digit, so the number never passes 2559 and a long run of digits cannot
        // overflow.
        if (number > 255) return 0;
    }
    return digits ? static_cast<uint8_t>(number) : 0;
}

ColourRule ruleOf(std::string_view line) {
    size_t equals = line.find('=');
    std::string_view name = line.substr(0, equals);
    std::string_view value;
    if (equals != std::string_view::npos) {
        value = line.substr(equals + 1);
        value = value.substr(0, value.find('='));
    }
    return ColourRule{upperAscii(trimBlanks(name)), colourOf(value)};
}

}  // namespace

// The result is a view into `name`, valid only as long as its characters are. "A.B.C" gives "B";
// "NAME." gives an empty view, just as "NAME" does.
std::string_view extensionOf(std::string_view name) {
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {};
    std::string_view rest = name.substr(dot + 1);
    return rest.substr(0, rest.find('.'));
}

uint8_t ColourConfig::fileNameColour(std::string_view name) const {
    std::string extension = upperAscii(extensionOf(name));
    // A line such as "=7" leaves a rule with an empty name, which this return keeps from matching.
    if (extension.empty()) return fileColour;
    // Searched from the back, so the first hit is the last such rule in the file.
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule)
        if (rule->name == extension) return rule->colour;
    return fileColour;
}

ColourConfig parseColourConfig(std::string_view text) {
    ColourConfig config;
    config.found = true;
    text = text.substr(0, text.find(kEndOfFile));
    while (!text.empty() && config.rules.size() < ColourConfig::kMaxRules) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; npos + 1 would wrap to 0 and give the same text
        // again.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // An over-long line is read in pieces, each one a line of its own.
        while (!line.empty() && config.rules.size() < ColourConfig::kMaxRules) {
            std::string_view piece = line.substr(0, ColourConfig::kLineLength);
            line.remove_prefix(piece.size());
            // The test is made on each piece: a comment of 61 characters loses its first 49, and
            // the other 12 become a rule.
            if (piece.front() != ';') config.rules.push_back(ruleOf(piece));
        }
    }
    auto colourOfRule = [&](size_t index) -> uint8_t {
        return index < config.rules.size() ? config.rules[index].colour : 0;
    };
    config.fileColour = colourOfRule(0);
    config.directoryColour = colourOfRule(1);
    config.sizeColour = colourOfRule(2);
    return config;
}

ColourConfig loadColourConfig(const fs::path& directory) {
    auto path = findIgnoringCase(directory, kFileName);
    if (!path) return ColourConfig{};
    std::ifstream in(*path, std::ios::binary);
    if (!in) return ColourConfig{};
    std::stringstream bytes;
    // An empty file inserts nothing, yet still reaches the parser: `found` becomes true and the
    // three display colours 0.
    bytes << in.rdbuf();
    return parseColourConfig(utf8ToCp437(bytes.str()));
}

}  // namespace meridock
