#include "services/terminal/terminal_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/testing.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

using testing::Environment;

// A compiled terminfo entry in the legacy format with the given string
// capabilities present (by index; 10 is cursor addressing).
std::string terminfoEntry(const std::string& names, const std::vector<int>& present,
                          int strings = 20) {
    auto number = [](int n) { return std::string{char(n & 0xFF), char((n >> 8) & 0xFF)}; };
    std::string table;
    std::string offsets;
    for (int i = 0; i < strings; ++i) {
        bool here = std::find(present.begin(), present.end(), i) != present.end();
        offsets += here ? number(int(table.size())) : number(0xFFFF);
        if (here) table += std::string("\x1b[%i%p1%d;%p2%dH") + '\0';
    }
    const int booleans = 1, numbers = 1;
    std::string entry = number(0432) + number(int(names.size() + 1)) + number(booleans) +
                        number(numbers) + number(strings) + number(int(table.size()));
    entry += names + '\0';
    entry += '\1';                        // one boolean
    if (entry.size() % 2) entry += '\0';  // numbers start on an even byte
    entry += number(80);                  // one number
    return entry + offsets + table;
}

TEST(TerminalType, TermMustNameATerminalThatPlacesTheCursor) {
    testing::OfficeFolder terminfo;
    fs::create_directories(terminfo.path() / "g");
    fs::create_directories(terminfo.path() / "p");
    fs::create_directories(terminfo.path() / "s");
    terminfo.write("g/glass", terminfoEntry("glass|a printing terminal", {1, 2}));
    terminfo.write("p/placing", terminfoEntry("placing|a terminal with cup", {1, 10}));
    terminfo.write("s/short", terminfoEntry("short|too few strings", {1, 2}, 5));
    Environment environment;
    environment.set("TERMINFO", terminfo.path().c_str());

    struct Case {
        const char* term;
        bool usable;
    };
    const Case cases[] = {
        {nullptr, false},
        {"", false},
        {"dumb", false},
        {"glass", false},
        {"short", false},
        {"placing", true},
        {"xterm", true},
        {"xterm-256color", true},
        {"screen", true},
        {"tmux-256color", true},
        {"linux", true},
        {"vt100", true},
        {"never-heard-of-it", true},  // unknown: given the benefit of the doubt
        {"../g/glass", true},         // not a terminal name: not looked up
    };
    for (const Case& c : cases) {
        auto problem = unusableTerminal(c.term);
        EXPECT_EQ(!problem, c.usable) << (c.term ? c.term : "(unset)");
        if (problem) {
            EXPECT_EQ(problem->find('\n'), std::string::npos) << *problem;
        }
    }
    EXPECT_EQ(*unusableTerminal(nullptr),
              "TERM is not set; start it in xterm, tmux, screen or the Linux console");
    EXPECT_EQ(*unusableTerminal("glass"),
              "TERM=glass cannot place the cursor; start it in xterm, tmux, screen or the Linux "
              "console");
}

TEST(TerminalType, TerminfoEntriesAreReadWhereTheLibraryLooks) {
    testing::OfficeFolder home;
    fs::create_directories(home.path() / ".terminfo" / "6d");  // hex folder: 'm'
    home.write(".terminfo/6d/mine", terminfoEntry("mine", {}));
    testing::OfficeFolder listed;
    fs::create_directories(listed.path() / "l");
    listed.write("l/listed", terminfoEntry("listed", {10}));
    listed.write("l/broken", "not a terminfo entry");

    Environment environment;
    environment.set("TERMINFO", nullptr);
    environment.set("HOME", home.path().c_str());
    environment.set("TERMINFO_DIRS", (listed.path().string() + ":").c_str());
    EXPECT_EQ(terminfoHasCursorAddressing("mine"), false);
    EXPECT_EQ(terminfoHasCursorAddressing("listed"), true);
    EXPECT_EQ(terminfoHasCursorAddressing("broken"), std::nullopt);
    EXPECT_EQ(terminfoHasCursorAddressing("nowhere"), std::nullopt);
    EXPECT_EQ(terminfoHasCursorAddressing("dumb"), false);  // the system's, after ""
}

TEST(TerminalType, TheLocaleSaysWhetherTheTerminalTakesUtf8) {
    struct Case {
        const char* all;
        const char* ctype;
        const char* lang;
        bool utf8;
    };
    const Case cases[] = {
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "C.UTF-8", false},         // LC_ALL wins
        {nullptr, "C.UTF-8", "C", true},          // then LC_CTYPE
        {"", "", "C.utf8", true},                 // empty ones do not count
        {nullptr, nullptr, "xx_YY.UTF-8", true},  // not installed: by its name
        {nullptr, nullptr, "xx_YY.ISO-8859-1", false},
    };
    for (const Case& c : cases) {
        Environment environment;
        environment.set("LC_ALL", c.all);
        environment.set("LC_CTYPE", c.ctype);
        environment.set("LANG", c.lang);
        EXPECT_EQ(localeIsUtf8(), c.utf8)
            << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");  // the program's own stays
}

TEST(TerminalType, GnuScreenIsToldFromTmux) {
    constexpr const char* kSty = "4242.pts-1.office";
    constexpr const char* kTmux = "/tmp/tmux-0/default,123,0";
    struct Case {
        const char* term;
        const char* sty;
        const char* tmux;
        bool gnuScreen;
    };
    const Case cases[] = {
        {"screen", kSty, nullptr, true},
        {"screen.xterm-256color", kSty, nullptr, true},
        {"screen-256color", nullptr, "", true},     // over ssh from a screen window
        {"screen", kSty, kTmux, true},              // screen started inside tmux
        {"screen", nullptr, kTmux, false},          // tmux calls itself screen
        {"screen-256color", nullptr, kTmux, false},
        {"tmux-256color", kSty, kTmux, false},      // tmux started inside screen
        {"xterm-256color", kSty, nullptr, false},
        {"screenful", nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(insideGnuScreen(c.term, c.sty, c.tmux), c.gnuScreen)
            << (c.term ? c.term : "(unset)") << " STY=" << (c.sty ? c.sty : "(unset)")
            << " TMUX=" << (c.tmux ? c.tmux : "(unset)");
}

}  // namespace
}  // namespace meridock
