#include "clients/print_options_menu.h"

#include <gtest/gtest.h>

#include "clients/print_testing.h"
#include "services/base/cp437.h"

namespace meridock {
namespace {

using testing::PrintOffice;

struct MenuRun : PrintOffice {
    explicit MenuRun(std::string_view keys) : PrintOffice(keys) {
        add(person("Ann Able", "Lakeview"));
        add(company("Cole Agency"));
    }
    // True when the menu or the run was still waiting for a key.
    bool run() {
        return runFlow([&] { showPrintOptionsMenu(state); });
    }
};

TEST(PrintOptionsMenu, BoxAsDrawn) {
    MenuRun menu("");
    EXPECT_TRUE(menu.run());
    const char* const box[] = {
        "┌────── General Print Options ───┐",
        "│  M= Return to opening menu     │",
        "│────────────────────────────────┤",
        "│  L= labels for everyone        │",
        "│  R= Print report on everyone   │",
        "│  S= Send a letter to everyone  │",
        "└────────────────────────────────┘",
    };
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE(n + 6);
        EXPECT_EQ(menu.line(n + 6), std::string(23, ' ') + utf8ToCp437(box[n]) + std::string(23, ' '));
        for (int column = 24; column < 58; ++column) EXPECT_EQ(menu.attribute(n + 6, column), 0x1F);
    }
    for (int line : {1, 5, 13, 24}) EXPECT_TRUE(isBlank(menu.line(line))) << line;
    EXPECT_EQ(menu.s.screen.model().cursor, (Position{25, 80}));
}

TEST(PrintOptionsMenu, MReturnsOtherKeysAreIgnored) {
    for (std::string_view keys : {"M", "m", "x<Enter><Esc><F1><Down>5m"}) {
        SCOPED_TRACE(std::string(keys));
        MenuRun menu(keys);
        EXPECT_FALSE(menu.run());
        EXPECT_EQ(menu.at(6, 24, 1), "\xDA");  // the box is still there
        EXPECT_FALSE(menu.hasJob());
        EXPECT_EQ(menu.listings, 0);
    }
    MenuRun waiting("x<Esc>q");
    EXPECT_TRUE(waiting.run());
    EXPECT_EQ(waiting.at(9, 27, 22), "L= labels for everyone");
}

// Each letter starts its run for everyone, which asks for the printer (the
// letters after the listing and the letter file), and then goes back.
TEST(PrintOptionsMenu, LettersStartTheRunsForEveryone) {
    for (std::string_view keys : {"L", "l", "R", "r"}) {
        SCOPED_TRACE(std::string(keys));
        MenuRun asking(keys);
        EXPECT_TRUE(asking.run());
        EXPECT_EQ(asking.at(6, 13, 56), "Hit ENTER when printer is ready. ESC to quit processing.");

        MenuRun printed(std::string(keys) + "<Enter>");
        EXPECT_FALSE(printed.run());
        EXPECT_NE(printed.job().find("Ann Able"), std::string::npos);
        EXPECT_NE(printed.job().find("Cole Agency"), std::string::npos);
    }
    for (std::string_view keys : {"S", "s"}) {
        MenuRun letters(std::string(keys) + "<Esc>");
        EXPECT_FALSE(letters.run());
        EXPECT_EQ(letters.listings, 1);
        EXPECT_FALSE(letters.hasJob());
    }
    MenuRun letters("Sletter.ltr<Enter><Enter><Enter><Enter><Enter>");
    letters.folder.write("LETTER.LTR", "Hello.\r\n");
    EXPECT_FALSE(letters.run());  // PAUSING "Y": a pause after each letter
    EXPECT_NE(letters.job().find("Dear Ann Able:"), std::string::npos);
    EXPECT_NE(letters.job().find("Dear Cole Agency:"), std::string::npos);
}

}  // namespace
}  // namespace meridock
