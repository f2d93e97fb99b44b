/*
 * Asks for a letter's file name on the two bottom screen lines and tells whether a name belongs to
 * the system. The prompt hands over the name in capitals in its 12-character field, the form the
 * special-file test compares, so the prompt has to come first.
 */
#include "clients/letter_file_prompt.h"

#include "services/base/fixed_text.h"
#include "services/base/office_file_names.h"
#include "services/screen/screen.h"

namespace meridock {

namespace {

constexpr size_t kNameLength = 12;

constexpr std::string_view kPromptLine25 =
    "        FileName=                    Hit ENTER when done. ESC to ignore.";
constexpr std::string_view kRefusal = "Cannot edit this special MERIDOCK file. Hit ENTER now!";

constexpr TextStyle kPromptStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kArrowStyle = style(colour::kWhite, colour::kBlue, true, true);
constexpr TextStyle kNameStyle = brightStyle(colour::kWhite, colour::kRed);
constexpr TextStyle kRefusalStyle = brightStyle(colour::kWhite, colour::kBlue);

// Of the system's own files, the two a letter may not be named.
constexpr std::string_view kSpecialFiles[] = {kControlFileName, kCatalogFileName};

}  // namespace

bool isSpecialFile(std::string_view upperName) {
    // The constants are padded to the field length, so a name passed in without its trailing
    // blanks does not match.
    for (std::string_view special : kSpecialFiles)
        if (upperName == padRight(special, kNameLength)) return true;
    return false;
}

bool askLetterFileName(Screen& screen, std::string_view promptLine24, std::string& name) {
    name.assign(kNameLength, ' ');
    screen.ringBell();
    screen.display(Position{24, 1}, padRight(promptLine24, 80) + padRight(kPromptLine25, 80),
                   kPromptStyle);
    screen.display(Position{25, 5}, "==>", kArrowStyle);
    // "FileName=" ends at column 17 (8 blanks and 9 characters), which leaves one blank before the
    // field.
    screen.accept(Position{25, 19}, name, kNameStyle);
    // On false the name may still hold typed text, not put in capitals.
    if (screen.keyStatus().isEsc() || isBlank(name)) return false;
    name = upperAscii(name);
    return true;
}

void showSpecialFileRefusal(Screen& screen) {
    screen.eraseLine(Position{24, 1});
    screen.eraseLine(Position{25, 1});
    screen.display(Position{24, 13}, kRefusal, kRefusalStyle);
}

}  // namespace meridock
