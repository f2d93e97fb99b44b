#include "main/read_me.h"

#include <gtest/gtest.h>

#include <string>

#include "services/base/fixed_text.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::OfficeFolder;
using testing::ScriptedServices;

const std::string kMarker =
    std::string(20, ' ') + ":::::::::: T H E    E N D ::::::::::" + std::string(24, ' ');

std::string textLine(int n) { return "Read-me line " + std::to_string(n); }

std::string readMeFile(int lines) {
    std::string text;
    for (int n = 1; n <= lines; ++n) text += textLine(n) + "\r\n";
    return text;
}

struct ReadMe : ::testing::Test {
    OfficeFolder office;
    ScriptedServices s;
    ReadMeText text;

    void load(int lines) {
        office.write("A-READ.1ST", readMeFile(lines));
        ASSERT_TRUE(loadReadMe(text, kDefaults));
    }
    // Runs the viewer with the keys; gives the text shown on screen line 2.
    std::string viewWith(std::string_view keys) {
        s.backend.type(keys);
        try {
            viewReadMe(s.screen, text);
        } catch (const KeysExhausted&) {
        }
        return std::string(trimRight(s.line(2)));
    }
};

TEST_F(ReadMe, LoadingPutsTheMarkerFourLinesOnHeldAt165) {
    struct Case {
        int fileLines;
        size_t count;
    };
    for (Case c : {Case{0, 4}, Case{10, 14}, Case{161, 165}, Case{162, 165}, Case{170, 165}}) {
        SCOPED_TRACE(c.fileLines);
        load(c.fileLines);
        EXPECT_EQ(text.count, c.count);
        EXPECT_EQ(text.line(text.count), kMarker);
        for (int n = 1; n < static_cast<int>(text.count); ++n) {
            const std::string expected = n <= c.fileLines ? textLine(n) : "";
            EXPECT_EQ(text.line(n), padRight(expected, 80)) << n;
        }
    }
}

TEST_F(ReadMe, MissingFileIsNotLoaded) { EXPECT_FALSE(loadReadMe(text, kDefaults)); }

TEST_F(ReadMe, ViewerFrameAndFirstPage) {
    load(30);
    viewWith("");
    EXPECT_EQ(s.line(1), std::string(80, '\xCD'));
    EXPECT_EQ(s.line(24), std::string(80, '\xCD'));
    EXPECT_EQ(s.attribute(1, 1), 0x4E);  // bright yellow on red
    EXPECT_EQ(s.line(25).substr(10, 57),
              "Move around with ARROWS-PGUP-PGDN....ESC to stop reading.");
    EXPECT_EQ(s.attribute(25, 11), 0x1E);
    for (int line = 2; line <= 23; ++line)
        EXPECT_EQ(trimRight(s.line(line)), textLine(line - 1)) << line;
    EXPECT_EQ(s.attribute(2, 1), 0x07);
    EXPECT_EQ(s.screen.model().cursor, (Position{25, 80}));
}

// The top line after the keys, read from screen line 2.
TEST_F(ReadMe, PagingTable) {
    struct Case {
        int fileLines;
        const char* keys;
        std::string top;
    };
    const Case cases[] = {
        {10, "<PgDn>", textLine(1)},  // past the end: from the beginning
        {10, "<Enter>", textLine(1)},
        {10, "<Up>", textLine(1)},  // held at line 1
        {10, "<PgUp>", textLine(1)},
        {30, "<PgDn>", textLine(23)},
        {30, "x", textLine(23)},  // any ordinary character
        {30, "<PgDn><PgDn>", textLine(1)},
        {30, "<Down>", textLine(2)},
        {30, "<Down><Down><Up>", textLine(2)},
        {30, "<PgDn><PgUp>", textLine(1)},
        {30, "<Right>", textLine(2)},              // any other extended key
        {60, "<PgDn><PgDn><PgUp>", textLine(21)},  // from the last page: P - 44
        {60, "<PgDn><Up>", textLine(22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileLines) + " " + c.keys);
        load(c.fileLines);
        EXPECT_EQ(viewWith(c.keys), c.top);
    }
}

TEST_F(ReadMe, LastPageOfThirtyLines) {
    load(30);
    viewWith("<PgDn>");
    for (int line = 2; line <= 9; ++line)
        EXPECT_EQ(trimRight(s.line(line)), textLine(line + 21)) << line;
    for (int line = 10; line <= 12; ++line) EXPECT_TRUE(isBlank(s.line(line))) << line;
    EXPECT_EQ(s.line(13), kMarker);
    for (int line = 14; line <= 23; ++line) EXPECT_TRUE(isBlank(s.line(line))) << line;
}

TEST_F(ReadMe, EscLeaves) {
    load(10);
    s.backend.type("<PgDn><Esc>");
    viewReadMe(s.screen, text);
    EXPECT_EQ(s.backend.keysLeft(), 0u);
}

TEST_F(ReadMe, NoticePanel) {
    s.backend.type("");
    try {
        showFirstRunNotice(s.screen, kDefaults);
    } catch (const KeysExhausted&) {
    }
    EXPECT_EQ(s.line(3).substr(30, 17), "Please Read This!");
    EXPECT_EQ(s.attribute(3, 31), 0x0F);
    const std::string top = s.line(4);
    EXPECT_EQ(top.substr(7, 66), '\xD5' + std::string(64, '\xCD') + '\xB8');
    EXPECT_EQ(s.line(17).substr(7, 66), '\xD4' + std::string(64, '\xCD') + '\xBE');
    for (int line = 5; line <= 16; ++line) {
        EXPECT_EQ(s.line(line)[7], '\xB3') << line;
        EXPECT_EQ(s.line(line)[72], '\xB3') << line;
        EXPECT_EQ(s.attribute(line, 8), 0x1F) << line;
    }
    EXPECT_EQ(s.line(5).substr(8, 64),
              " There is a file called \"A-READ.1ST\" present with this program. ");
    EXPECT_TRUE(isBlank(s.line(6).substr(8, 64)));
    EXPECT_EQ(s.line(16).substr(8, 64),
              "        Hit ENTER to read A-READ.1ST or ESC to bypass.          ");
    EXPECT_EQ(s.line(16).substr(20, 5), "ENTER");
    EXPECT_EQ(s.attribute(16, 21), 0x1E);
    EXPECT_EQ(s.attribute(16, 49), 0x1E);
    EXPECT_EQ(s.line(16).substr(48, 3), "ESC");
    EXPECT_EQ(s.attribute(16, 26), 0x1F);
}

// ESC at the notice does not touch the read-me file; ENTER reads it.
TEST_F(ReadMe, NoticeEscSkipsTheFile) {
    office.write("A-READ.1ST", readMeFile(5));
    s.backend.type("<Esc>");
    showFirstRunNotice(s.screen, kDefaults);
    EXPECT_EQ(s.line(3).substr(30, 17), "Please Read This!");

    s.backend.type("<Enter><Esc>");
    showFirstRunNotice(s.screen, kDefaults);
    EXPECT_EQ(s.line(1), std::string(80, '\xCD'));
    EXPECT_EQ(trimRight(s.line(2)), textLine(1));
}

}  // namespace
}  // namespace meridock
