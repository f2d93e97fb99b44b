/*
 * Closes the data files, then paints a fixed notice and a box at fixed screen positions. The box
 * is 30 columns wide: two corners around 28 edge characters, matched in the text rows by a bar,
 * three spaces, 25 padded characters and a bar.
 */
#include "main/closing.h"

#include <string>
#include <string_view>

#include "office/data_files.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/services.h"

namespace meridock {

namespace {

constexpr int kColumn = 25;
constexpr size_t kTextLength = 25;
constexpr TextStyle kNoticeStyle = brightStyle(colour::kWhite, colour::kBlack);

// The maker: company, street, town and telephone.
constexpr std::string_view kMaker[] = {
    "Quillfern Office Systems",
    "2207 Larchmont Ridge Rd.",
    "Calder Hollow, VT 05999",
    "Tel. (802) 555-0142",
};
// Evaluated by the compiler: a text over 25 characters stops the build, and one of exactly 25
// still fits.
constexpr bool makerFits() {
    for (std::string_view text : kMaker)
        if (text.size() > kTextLength) return false;
    return true;
}
static_assert(makerFits());

}  // namespace

void endProgram(MainState& state) {
    Screen& screen = state.services.screen;
    state.files.close();
    screen.clearScreen();  // white on black

    screen.display(Position{2, kColumn}, "   \"MERIDOCK\" PROVIDED BY:", kNoticeStyle);
    const std::string edge(28, '\xCD');
    screen.display(Position{3, kColumn}, '\xC9' + edge + '\xBB', kNoticeStyle);
    int line = 4;
    for (std::string_view text : kMaker)
        screen.display(Position{line++, kColumn}, "\xBA   " + padRight(text, kTextLength) + '\xBA',
                       kNoticeStyle);
    screen.display(Position{8, kColumn}, '\xC8' + edge + '\xBC', kNoticeStyle);
    // One space below the box, the cursor after it, as a PC display leaves it.
    screen.display(Position{9, kColumn}, " ", kNoticeStyle);
    screen.setCursor({9, kColumn + 1});
}

}  // namespace meridock
