/*
 * Paints the screen that names the database server and the reason it cannot be used, then waits
 * for a key. The fixed texts come from a table; the connection and the reason are converted to the
 * screen's character set, broken into lines and shown in the gaps between those texts.
 */
#include "main/server_problem.h"

#include <string>
#include <vector>

#include "services/base/cp437.h"
#include "services/files/server_connection.h"
#include "services/screen/key_wait.h"
#include "services/services.h"

namespace meridock {
namespace {

constexpr TextStyle kBrightWhite = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kHighlight = brightStyle(colour::kWhite, colour::kBlue);
constexpr int kColumn = 9;
constexpr size_t kWidth = 64;

struct ScreenText {
    int line;
    std::string_view text;
};

constexpr ScreenText kTexts[] = {
    {4, "THE CLIENT FILE IS ON A DATABASE SERVER THAT CANNOT BE USED NOW."},
    {6, "SERVER:"},
    {9, "THE REASON GIVEN:"},
    {16, "ASK WHOEVER LOOKS AFTER THE SERVER, THEN START MERIDOCK AGAIN."},
    {18, "NOW HIT ENTER OR ESC TO QUIT."},
};
constexpr int kServerLine = 7, kServerLines = 2;
constexpr int kReasonLine = 10, kReasonLines = 5;

// The words of a text in lines of at most kWidth characters; a word longer
// than a line is cut. At most `most` lines, the last ending in "..." when
// the text goes on.
std::vector<std::string> wrapped(std::string_view text, int most) {
    // One empty line to start with keeps back() valid and makes an empty text give one blank line.
    std::vector<std::string> lines(1);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        std::string_view word = text.substr(at, end == std::string_view::npos ? end : end - at);
        // Only one space is passed, so a run of spaces gives empty words, which the inner loop
        // skips.
        at = end == std::string_view::npos ? text.size() : end + 1;
        while (!word.empty()) {
            std::string& line = lines.back();
            size_t room = kWidth - line.size() - (line.empty() ? 0 : 1);
            if (word.size() > room && !line.empty()) {
                lines.emplace_back();
                continue;
            }
            if (!line.empty()) line += ' ';
            line += word.substr(0, room);
            word.remove_prefix(std::min(room, word.size()));
        }
    }
    if (int(lines.size()) > most) {
        lines.resize(size_t(most));
        std::string& last = lines.back();
        // At most 61 characters stay, so that the dots end within 64; a shorter last line keeps
        // all its text.
        last = last.substr(0, std::min(last.size(), kWidth - 3)) + "...";
    }
    return lines;
}

void showLines(Screen& screen, int first, const std::vector<std::string>& lines, TextStyle style) {
    for (size_t n = 0; n < lines.size(); ++n)
        screen.display({first + int(n), kColumn}, lines[n], style);
}

}  // namespace

void showServerProblem(Screen& screen, std::string_view connection, std::string_view reason) {
    screen.clearScreen();
    for (const ScreenText& t : kTexts) screen.display({t.line, kColumn}, t.text, kBrightWhite);
    // The conversion comes before the wrapping because wrapped counts bytes, and in CP437 each
    // character is one byte.
    showLines(screen, kServerLine, wrapped(utf8ToCp437(shownConnection(connection)), kServerLines),
              kHighlight);
    showLines(screen, kReasonLine, wrapped(utf8ToCp437(reason), kReasonLines), kBrightWhite);
    waitForEndingKey(screen);
}

}  // namespace meridock
