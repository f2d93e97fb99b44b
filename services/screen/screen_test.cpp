#include "services/screen/key_wait.h"
#include "services/screen/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "services/testing.h"

namespace meridock {
namespace {

using testing::ScriptedServices;

constexpr TextStyle kWhiteOnBlue = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kYellowOnRed = brightStyle(colour::kYellow, colour::kRed);

TEST(ScreenTest, ClearScreenBlanksEverythingAndHomesTheCursor) {
    ScriptedServices s;
    s.screen.display({10, 10}, "text", kWhiteOnBlue);
    s.screen.setCursor({13, 41});
    s.screen.clearScreen();
    for (const Cell& c : s.screen.model().cells) ASSERT_EQ(c, (Cell{' ', 0x07}));
    EXPECT_EQ(s.screen.model().cursor, (Position{1, 1}));
}

TEST(ScreenTest, ErasingFromAPositionKeepsWhatIsBeforeIt) {
    ScriptedServices s;
    for (int line = 1; line <= kScreenLines; ++line)
        s.screen.display({line, 1}, std::string(80, 'x'), kWhiteOnBlue);
    s.screen.eraseToEndOfScreen({12, 41});
    EXPECT_EQ(s.line(11), std::string(80, 'x'));
    EXPECT_EQ(s.line(12), std::string(40, 'x') + std::string(40, ' '));
    EXPECT_EQ(s.line(25), std::string(80, ' '));
    EXPECT_EQ(s.attribute(12, 40), 0x1F);
    EXPECT_EQ(s.attribute(12, 41), 0x07);

    s.screen.eraseToEndOfLine({3, 71});
    EXPECT_EQ(s.line(3), std::string(70, 'x') + std::string(10, ' '));
    s.screen.eraseLine({5, 30});
    EXPECT_EQ(s.line(5), std::string(80, ' '));
    EXPECT_EQ(s.line(4), std::string(80, 'x'));
}

TEST(ScreenTest, OutputIsCutAtTheLastCell) {
    ScriptedServices s;
    s.screen.display({25, 78}, "ABCDEF", kYellowOnRed);
    EXPECT_EQ(s.line(25).substr(77), "ABC");
    EXPECT_EQ(s.line(1), std::string(80, ' '));  // nothing wrapped round
    s.screen.display("2401", "four digits", kWhiteOnBlue);
    s.screen.display("003010", "six digits", kWhiteOnBlue);
    EXPECT_EQ(s.line(24).substr(0, 11), "four digits");
    EXPECT_EQ(s.line(3).substr(9, 10), "six digits");
}

TEST(ScreenTest, DisplayTakesTheStyleAttribute) {
    ScriptedServices s;
    s.screen.display({1, 1}, "a", kYellowOnRed);
    s.screen.display({1, 2}, "b", TextStyle{});
    s.screen.display({1, 3}, "c", style(colour::kWhite, colour::kBlue, true, true));
    s.screen.display({1, 4}, "d", kReverseStyle);
    EXPECT_EQ(s.attribute(1, 1), 0x4E);
    EXPECT_EQ(s.attribute(1, 2), 0x07);
    EXPECT_EQ(s.attribute(1, 3), 0x9F);
    EXPECT_EQ(s.attribute(1, 4), 0x70);
}

TEST(ScreenTest, InvisibleFieldGivesEnterAsTheDigitAndEscAsZero) {
    ScriptedServices s("<Enter><Esc>");
    KeyStatus enter = waitForEndingKey(s.screen);
    EXPECT_EQ(enter.kind, '0');
    EXPECT_EQ(enter.number, '0');
    EXPECT_EQ(s.screen.model().cursor, (Position{25, 80}));
    KeyStatus esc = waitForEndingKey(s.screen);
    EXPECT_EQ(esc.kind, '1');
    EXPECT_EQ(esc.number, 0);
    EXPECT_EQ(s.attribute(25, 80), 0x00);
}

TEST(ScreenTest, CharactersTypedIntoTheWaitDoNotEndItAndTheOverflowRings) {
    ScriptedServices s("xy<F7>");
    KeyStatus status = waitForEndingKey(s.screen);
    EXPECT_TRUE(status.isFunction(7));
    EXPECT_EQ(s.backend.bells(), 1);  // 'y' had no room
}

TEST(ScreenTest, FunctionKeysEndWithTheirNumbers) {
    struct Case {
        const char* keys;
        int number;
    };
    const Case cases[] = {
        {"<F1>", 1},      {"<F10>", 10}, {"<S-F1>", 11}, {"<C-F5>", 25}, {"<A-F10>", 40},
        {"<A-1>", 41},    {"<A-=>", 52}, {"<PgUp>", 53}, {"<PgDn>", 54}, {"<C-PgUp>", 55},
        {"<C-PgDn>", 56}, {"<A-a>", 65}, {"<A-C>", 67},  {"<A-z>", 90},
    };
    for (const Case& c : cases) {
        ScriptedServices s(c.keys);
        KeyStatus status = waitForEndingKey(s.screen);
        EXPECT_EQ(status.kind, '1') << c.keys;
        EXPECT_EQ(status.number, c.number) << c.keys;
    }
}

TEST(ScreenTest, EditingOneField) {
    struct Case {
        const char* initial;
        const char* keys;
        bool numeric;
        const char* stored;
        int bells;
    };
    const Case cases[] = {
        {"HELLO ", "J<Enter>", false, "JELLO ", 0},  // overwrite
        {"HELLO ", "<Right><Right>X<Enter>", false, "HEXLO ", 0},
        {"HELLO ", "<End>!<Enter>", false, "HELLO!", 0},
        {"HELLO ", "<End><Left><Bs><Enter>", false, "HELO  ", 0},
        {"HELLO ", "<Del><Del><Enter>", false, "LLO   ", 0},
        {"HELLO ", "<Ins>AB<Enter>", false, "AHELLO", 1},  // insert, then no room
        {"HE    ", "<Ins><Right>X<Home>Y<Enter>", false, "YHXE  ", 0},
        {"ABC", "XYZW<Enter>", false, "XYZ", 1},        // beyond the end: refused
        {"ABC", "<Bs><Left><Enter>", false, "ABC", 2},  // nothing to the left
        {"    ", "12<Enter>", true, "0012", 0},         // "12  " stored right-aligned
        {"0000", "12<Enter>", true, "1200", 0},         // overwrite, as for text
        {"    ", "1a2<Enter>", true, "0012", 1},        // digits only
        {"0042", "<Esc>", true, "0042", 0},
        {"1234", "<Del><Del><Del><Del><Enter>", true, "0000", 0},
        {"0105", "<Right><Del><Enter>", true, "0005", 0},
    };
    for (const Case& c : cases) {
        ScriptedServices s(c.keys);
        std::string field = c.initial;
        s.screen.accept({5, 10}, field, kWhiteOnBlue, c.numeric);
        EXPECT_EQ(field, c.stored) << c.initial << " " << c.keys;
        EXPECT_EQ(s.line(5).substr(9, field.size()), c.stored) << c.keys;
        EXPECT_EQ(s.backend.bells(), c.bells) << c.keys;
    }
}

// A field without auto-skip keeps the cursor inside when it is filled: on its
// last character, from where Left, Del and Backspace work on what is shown.
TEST(ScreenTest, AFullFieldKeepsTheCursorOnItsLastCharacter) {
    struct Case {
        const char* keys;
        const char* stored;
        int cursorColumn;  // the field is columns 10-12
    };
    const Case cases[] = {
        {"ABC", "ABC", 12},
        {"ABCD", "ABC", 12},  // refused, still inside
        {"ABC<Left>", "ABC", 11},
        {"ABC<Left>X", "AXC", 12},
        {"ABC<Del>", "AB ", 12},
        {"ABC<Bs>", "AB ", 12},
        {"ABC<Bs>D", "ABD", 12},
    };
    for (const Case& c : cases) {
        ScriptedServices s(c.keys);
        std::string field = "   ";
        EXPECT_THROW(s.screen.accept({5, 10}, field, kWhiteOnBlue), KeysExhausted);
        EXPECT_EQ(s.line(5).substr(9, 3), c.stored) << c.keys;
        EXPECT_EQ(s.screen.model().cursor, (Position{5, c.cursorColumn})) << c.keys;
    }
}

TEST(ScreenTest, ReadKeyGivesZeroThenTheScanCode) {
    ScriptedServices s("<F1>a<Up>");
    EXPECT_EQ(s.screen.readKey(), 0);
    EXPECT_EQ(s.screen.readKey(), 0x3B);
    EXPECT_EQ(s.screen.readKey(), 'a');
    EXPECT_EQ(s.screen.readPcKey(), key::extended(key::kUp));
}

TEST(ScreenTest, KeyWaitingLeavesTheKeyToBeRead) {
    ScriptedServices s("<Enter>");
    EXPECT_TRUE(s.screen.keyWaiting());
    EXPECT_TRUE(s.screen.keyWaiting());
    EXPECT_EQ(s.screen.readKey(), 13);
    EXPECT_FALSE(s.screen.keyWaiting());  // nothing left: no key, no wait
    EXPECT_THROW(s.screen.readKey(), KeysExhausted);
}

TEST(ScreenTest, ALoopOnKeyWaitingEndsWhenTheScriptIsOver) {
    ScriptedServices s;
    EXPECT_THROW(for (;;) if (s.screen.keyWaiting()) break;, KeysExhausted);
}

TEST(ScreenTest, KeyPressedLooksWithoutEverWaiting) {
    ScriptedServices s;
    for (int i = 0; i < 5000; ++i) ASSERT_FALSE(s.screen.keyPressed());
    s.backend.type("<Esc>");
    EXPECT_TRUE(s.screen.keyPressed());
    EXPECT_EQ(s.screen.readKey(), key::kEsc);
}

TEST(ScreenTest, SavingAndRestoringLines2To22KeepsCharactersAndAttributes) {
    ScriptedServices s;
    for (int line = 1; line <= kScreenLines; ++line)
        s.screen.display({line, 1}, std::string(80, static_cast<char>('A' + line)),
                         line % 2 ? kWhiteOnBlue : kYellowOnRed);
    const ScreenModel before = s.screen.model();

    std::array<uint8_t, 1680> characters{}, attributes{};
    s.screen.readCells(Screen::CellPart::Characters, 1680, 81, characters);
    s.screen.readCells(Screen::CellPart::Attributes, 1680, 81, attributes);
    EXPECT_EQ(characters[0], 'A' + 2);
    EXPECT_EQ(attributes[80], 0x1F);  // line 3

    s.screen.clearScreen();
    s.screen.display({1, 1}, std::string(80, 'A' + 1), kWhiteOnBlue);
    for (int line = 23; line <= kScreenLines; ++line)
        s.screen.display({line, 1}, std::string(80, static_cast<char>('A' + line)),
                         line % 2 ? kWhiteOnBlue : kYellowOnRed);
    s.screen.writeCells(Screen::CellPart::Characters, 1680, 81, characters);
    s.screen.writeCells(Screen::CellPart::Attributes, 1680, 81, attributes);
    EXPECT_EQ(s.screen.model().cells, before.cells);
}

TEST(ScreenTest, CellCountsAreCutAtTheEndOfTheScreen) {
    ScriptedServices s;
    s.screen.display({25, 71}, "0123456789", kWhiteOnBlue);
    std::array<uint8_t, 40> buffer{};
    buffer.fill('.');
    s.screen.readCells(Screen::CellPart::Characters, 40, 1991, buffer, 5);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 16), ".....0123456789.");

    const std::array<uint8_t, 3> attributes = {0x4E, 0x4E, 0x4E};
    s.screen.writeCells(Screen::CellPart::Attributes, 3, 1999, attributes);
    EXPECT_EQ(s.attribute(25, 79), 0x4E);
    EXPECT_EQ(s.attribute(25, 80), 0x4E);
    EXPECT_EQ(s.line(25).substr(70), "0123456789");
}

TEST(ScreenTest, PutCharKeepsTheAttributeAndAdvances) {
    ScriptedServices s;
    s.screen.display({3, 1}, "     ", kYellowOnRed);
    s.screen.setCursor({3, 2});
    s.screen.putChar('Q');
    s.screen.putChar(0xFB);
    EXPECT_EQ(s.screen.model().at(3, 2), (Cell{'Q', 0x4E}));
    EXPECT_EQ(s.screen.model().at(3, 3), (Cell{0xFB, 0x4E}));
    EXPECT_EQ(s.screen.model().cursor, (Position{3, 4}));
}

// A form of the shape the client forms use: literals, a name, a two-letter
// state with auto-skip and a numeric date in three auto-skip parts.
Form sampleForm() {
    const TextStyle label = brightStyle(colour::kWhite, colour::kBlack);
    const TextStyle input = brightStyle(colour::kYellow, colour::kBlue);
    return Form{{
        entry::blankScreen(),
        entry::at(3, 5),
        entry::literal("NAME:", label),
        entry::at(3, 12),
        entry::edit(10, input),
        entry::down(2, 5),
        entry::literal("STATE:", label),
        entry::at(5, 12),
        entry::edit(2, input, true),
        entry::down(2, 5),
        entry::literal("BORN:", label),
        entry::at(7, 12),
        entry::editNumeric(2, input, true),
        entry::editNumeric(2, input, true),
        entry::editNumeric(2, input, true),
        entry::at(9, 5),
        entry::show(6, label),
    }};
}

TEST(FormTest, ShowFormDrawsEveryEntry) {
    ScriptedServices s;
    s.screen.display({20, 1}, "old", kWhiteOnBlue);
    std::string record = "SMITH     NY010203REMARK";
    s.screen.showForm(sampleForm(), record);
    EXPECT_EQ(s.line(20).substr(0, 3), "   ");  // blanked first
    EXPECT_EQ(s.line(3).substr(4, 17), "NAME:  SMITH     ");
    EXPECT_EQ(s.line(5).substr(4, 9), "STATE: NY");
    EXPECT_EQ(s.line(7).substr(4, 13), "BORN:  010203");
    EXPECT_EQ(s.line(9).substr(4, 6), "REMARK");
    EXPECT_EQ(s.attribute(3, 12), 0x1E);
    EXPECT_EQ(s.attribute(3, 5), 0x0F);
}

TEST(FormTest, TabAutoSkipAndEscFillTheRecord) {
    // Name, Tab to the state, two letters skip on to the day, which skips on
    // to the month; ESC ends the input there.
    ScriptedServices s("JONES<Tab>CA12<Right>7<Esc>");
    std::string record =
        "          "
        "  "
        "000000"
        "NOTE  ";
    const Form form = sampleForm();
    s.screen.showForm(form, record);
    s.screen.acceptForm(form, record);
    EXPECT_TRUE(s.screen.keyStatus().isEsc());
    EXPECT_EQ(record,
              "JONES     "
              "CA"
              "120700"
              "NOTE  ");
    EXPECT_EQ(s.line(7).substr(11, 6), "120700");
}

TEST(FormTest, TypingTheLastAutoSkipFieldEndsTheInput) {
    ScriptedServices s("<S-Tab><S-Tab><S-Tab>990101");
    std::string record(24, ' ');
    const Form form = sampleForm();
    s.screen.acceptForm(form, record);
    KeyStatus status = s.screen.keyStatus();
    EXPECT_EQ(status.kind, '0');
    EXPECT_EQ(status.number, '1');
    EXPECT_EQ(record.substr(12, 6), "990101");
    EXPECT_EQ(record.substr(18), "      ");  // shown fields are not edited
}

TEST(FormTest, TwoDigitAutoSkipMovesToTheNextFieldWithoutTab) {
    ScriptedServices s("<Down><Down>12");
    std::string record(24, ' ');
    EXPECT_THROW(s.screen.acceptForm(sampleForm(), record), KeysExhausted);
    EXPECT_EQ(s.screen.model().cursor, (Position{7, 14}));  // the month
    EXPECT_EQ(s.line(7).substr(11, 2), "12");
}

TEST(FormTest, UpAndDownGoToTheFieldAboveOrBelow) {
    ScriptedServices s("<Down>T<Down>X<Up><Up>A<Up>B<Enter>");
    std::string record =
        "name      "
        "  "
        "000000"
        "      ";
    s.screen.acceptForm(sampleForm(), record);
    EXPECT_TRUE(s.screen.keyStatus().isEnter());
    EXPECT_EQ(record.substr(0, 12), "ABme      T ");
    EXPECT_EQ(s.backend.bells(), 2);  // X is no digit; nothing above the name
}

TEST(FormTest, NumericFieldsAreStoredWithLeadingZerosOnAnyEnding) {
    ScriptedServices s("<Enter>");
    std::string record =
        "          "
        "  "
        "      "
        "      ";
    s.screen.acceptForm(sampleForm(), record);
    EXPECT_EQ(record.substr(12, 6), "000000");
}

TEST(FormTest, OpenColoursTakeTheFormColours) {
    ScriptedServices s;
    Form form{{entry::blankScreen(), entry::at(2, 2), entry::literal("x", TextStyle{}),
               entry::literal("y", TextStyle{std::nullopt, std::nullopt, true})},
              style(colour::kWhite, colour::kBlue)};
    s.screen.showForm(form, "");
    EXPECT_EQ(s.attribute(1, 1), 0x17);
    EXPECT_EQ(s.attribute(2, 2), 0x17);
    EXPECT_EQ(s.attribute(2, 3), 0x1F);
}

TEST(FormTest, AFormWithNothingToEditWaitsForAnEndingKey) {
    ScriptedServices s("a<F5>");
    std::string record;
    s.screen.acceptForm(Form{{entry::at(1, 1), entry::literal("hello", TextStyle{})}}, record);
    EXPECT_TRUE(s.screen.keyStatus().isFunction(5));
    EXPECT_EQ(s.backend.bells(), 1);
}

}  // namespace
}  // namespace meridock
