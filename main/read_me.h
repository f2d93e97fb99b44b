#pragma once
#include <array>
#include <string>

namespace meridock {

class Settings;

class Screen;

// The read-me text "A-READ.1ST" as the viewer holds it: up to 165 lines of
// 80 characters, the last line in use being the end marker.
struct ReadMeText {
    static constexpr size_t kMaxLines = 165;
    std::array<std::string, kMaxLines> lines;  // lines[0] is text line 1
    size_t count = 0;                          // lines in use, the marker's line

    const std::string& line(size_t n) const { return lines[n - 1]; }  // n = 1..count
};

// Loads the text: lines beyond 165 all land on line 165; three blank lines and
// the end marker follow the last line read (the marker held at line 165).
// False when the file cannot be opened.
bool loadReadMe(ReadMeText& text, const Settings& settings);

// The full-screen viewer; returns on ESC.
void viewReadMe(Screen& screen, const ReadMeText& text);

// The first-run notice "Please Read This!". Any key that ends the input but
// ESC loads and shows the read-me text (skipped when it cannot be opened).
void showFirstRunNotice(Screen& screen, const Settings& settings);

}  // namespace meridock
