/*
 * Draws a fixed box and then loops on single keys until one of its letters picks a way out. L, R
 * and S hand the whole state to a run, and the menu returns as soon as that run does. The box is
 * drawn once, before the loop, so a key that does nothing leaves the screen as it is.
 */
#include "clients/print_options_menu.h"

#include "clients/client_report.h"
#include "clients/form_letters.h"
#include "clients/labels.h"
#include "clients/message_line.h"
#include "office/main_state.h"
#include "services/base/cp437.h"
#include "services/services.h"

namespace meridock {

namespace {

// Lines 6 to 12 from column 24 (UTF-8 here, code page 437 on the screen).
constexpr int kFirstLine = 6;
constexpr int kColumn = 24;
constexpr std::string_view kBox[] = {
    "┌────── General Print Options ───┐",
    "│  M= Return to opening menu     │",
    "│────────────────────────────────┤",
    "│  L= labels for everyone        │",
    "│  R= Print report on everyone   │",
    "│  S= Send a letter to everyone  │",
    "└────────────────────────────────┘",
};
constexpr TextStyle kBoxStyle = brightStyle(colour::kWhite, colour::kBlue);

void showBox(Screen& screen) {
    screen.clearScreen();
    int line = kFirstLine;
    for (std::string_view text : kBox) screen.display({line++, kColumn}, utf8ToCp437(text), kBoxStyle);
}

}  // namespace

void showPrintOptionsMenu(MainState& state) {
    Screen& screen = state.services.screen;
    showBox(screen);
    for (;;) {
        PcKey key = readParkedKey(screen);
        // Dropped before its code is compared, so that an extended key is never taken for a
        // letter.
        if (key.extended()) continue;
        switch (key.code) {
            case 'M':
            case 'm':
                return;
            case 'L':
            case 'l':
                printLabels(state, RunFor::Everyone);
                return;
            case 'R':
            case 'r':
                printClientReport(state, RunFor::Everyone);
                return;
            case 'S':
            case 's':
                sendLetters(state, RunFor::Everyone);
                return;
            default:
                // Goes on with the for loop, not just out of the switch.
                continue;
        }
    }
}

}  // namespace meridock
