#include "editor/colour_file.h"

#include <cstdio>
#include <string_view>

#include "services/files/text_file.h"

namespace meridock::qe {

namespace {

constexpr std::string_view kColourFileName = "C:\\QE.CFG";
constexpr std::string_view kColourLabel = "COLOR IS: ";
constexpr size_t kDigitsColumn = 11;
constexpr std::string_view kHighestColour = "11";

// Columns 11-12 of the line: anything that compares above "11" counts as 11,
// and so does anything else that is not a colour number 01 to 11.
int colourNumberOf(std::string_view line) {
    std::string_view digits = line.substr(kDigitsColumn - 1, 2);
    if (digits > kHighestColour) return kColourSchemes;
    bool twoDigits = digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9';
    int number = twoDigits ? (digits[0] - '0') * 10 + (digits[1] - '0') : 0;
    return number >= 1 ? number : kColourSchemes;
}

void writeColourFile(int colour, const Settings& settings) {
    TextFile file(settings, kRecordLength);
    if (!file.openOutput(kColourFileName).ok()) return;
    char line[16];
    std::snprintf(line, sizeof line, "%.*s%02d", static_cast<int>(kColourLabel.size()),
                  kColourLabel.data(), colour);
    // A preference only: one that cannot be kept leaves the file as it was
    // (an unfinished file is discarded), and the next start finds that.
    if (file.write(line).ok()) static_cast<void>(file.close());
}

}  // namespace

void readColourFile(Editor& editor) {
    editor.colour = kColourSchemes;
    editor.savedColour = kNoSavedColour;
    TextFile file(editor.settings, kRecordLength);
    if (!file.openInput(kColourFileName).ok()) return;
    std::string line;
    if (!file.readNext(line).atEnd()) {
        editor.colour = colourNumberOf(line);
        editor.savedColour = editor.colour;
    }
}

void leaveEditor(Editor& editor) {
    if (editor.colour != editor.savedColour) writeColourFile(editor.colour, editor.settings);
    editor.screen.clearScreen();
}

}  // namespace meridock::qe
