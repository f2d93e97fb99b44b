// C:\QE.CFG, the quit box, the exit sequence and the help screen.
#include <gtest/gtest.h>

#include "editor/flow_test_support.h"

namespace meridock::qe::testing {
namespace {

using QuitBoxTest = EditorFlow;

TEST_F(QuitBoxTest, WithoutQeCfgTheColourIs11AndTheFileIsWrittenAtTheExit) {
    letter("A.LTR", {"text"});
    ASSERT_TRUE(edit("<Esc>C"));
    EXPECT_EQ(folder.read("QE.CFG"), "COLOR IS: 11\r\n");
}

TEST_F(QuitBoxTest, AnEmptyQeCfgIsWrittenAtTheExit) {
    folder.write("QE.CFG", "");
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit(""));
    EXPECT_EQ(attribute(1, 1), 0x70);
    handOff("A.LTR");
    ASSERT_TRUE(edit("<Esc>C"));
    EXPECT_EQ(folder.read("QE.CFG"), "COLOR IS: 11\r\n");
}

struct ColourFileCase {
    const char* name;
    std::string file;
    std::string keys;
    uint8_t windowAttribute;  // shows the colour number in use
    std::string fileAfter;
};

class ColourFileTest : public EditorFlow, public ::testing::WithParamInterface<ColourFileCase> {};

TEST_P(ColourFileTest, TheColourNumberComesFromAndGoesToQeCfg) {
    const ColourFileCase& c = GetParam();
    folder.write("QE.CFG", c.file);
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit(c.keys));
    EXPECT_EQ(attribute(2, 1), c.windowAttribute);
    handOff("A.LTR");
    ASSERT_TRUE(edit(c.keys + "<Esc>C"));
    EXPECT_EQ(folder.read("QE.CFG"), c.fileAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ColourFileTest,
    ::testing::Values(
        ColourFileCase{"Colour04", "COLOR IS: 04\r\n", "", 0x4E, "COLOR IS: 04\r\n"},
        ColourFileCase{"Colour04ThreeAltC", "COLOR IS: 04\r\n", "<A-c><A-c><A-c>", 0x6F,
                       "COLOR IS: 07\r\n"},
        ColourFileCase{"Colour11AltCGoesTo01", "COLOR IS: 11\r\n", "<A-c>", 0x1F, "COLOR IS: 01\r\n"},
        ColourFileCase{"Above11Is11AndTheFileStays", "COLOR IS: 15\r\n", "", 0x07, "COLOR IS: 15\r\n"},
        ColourFileCase{"Above11ThenAltC", "COLOR IS: 15\r\n", "<A-c>", 0x1F, "COLOR IS: 01\r\n"},
        ColourFileCase{"OnlyColumns11And12Count", "xxxxxxxxxx09 and more\r\n", "", 0x24,
                       "xxxxxxxxxx09 and more\r\n"},
        ColourFileCase{"LettersFallBackTo11", "COLOR IS: 0A\r\n", "", 0x07, "COLOR IS: 0A\r\n"},
        ColourFileCase{"ZeroFallsBackTo11", "COLOR IS: 00\r\n", "", 0x07, "COLOR IS: 00\r\n"},
        ColourFileCase{"BlankFallsBackTo11", "COLOR IS:\r\n", "", 0x07, "COLOR IS:\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(QuitBoxTest, QeCfgIsFoundThroughTheCDriveOfScrnctrl) {
    std::filesystem::create_directory(folder.path() / "drive-c");
    folder.write("SCRNCTRL", "C=" + (folder.path() / "drive-c").string() + "\n");
    settings = Settings::load(folder.path());
    folder.write("drive-c/QE.CFG", "COLOR IS: 03\r\n");
    letter("A.LTR", {"text"});
    ASSERT_TRUE(edit("<A-c><Esc>C"));
    EXPECT_EQ(folder.read("drive-c/QE.CFG"), "COLOR IS: 04\r\n");
    EXPECT_FALSE(folder.exists("QE.CFG"));
}

TEST_F(QuitBoxTest, TheBoxAsDrawn) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<Esc>"));
    const std::string frame(30, '\xCD');
    std::vector<std::string> expected = {
        "\xC9" + frame + "\xBB",
        "\xBA  Answer the question please! \xBA",
        "\xBA                              \xBA",
        "\xBA  C = Cancel all work. Quit   \xBA",
        "\xBA  R = Return to the editor    \xBA",
        "\xBA  S = Save the work           \xBA",
        "\xC8" + frame + "\xBC",
        "  < >  <===Answer               ",
    };
    for (int n = 0; n < 8; ++n) EXPECT_EQ(qe->line(4 + n).substr(24, 32), expected[n]) << n;
    EXPECT_EQ(line(3), "");
    EXPECT_EQ(line(12), "");
    EXPECT_EQ(qe->line(4).substr(0, 24), std::string(24, ' '));
    for (int screenLine = 4; screenLine <= 10; ++screenLine) {
        EXPECT_EQ(attribute(screenLine, 25), 0x1F);
        EXPECT_EQ(attribute(screenLine, 56), 0x1F);
    }
    EXPECT_EQ(attribute(7, 28), 0x4F);
    EXPECT_EQ(attribute(8, 28), 0x30);
    EXPECT_EQ(attribute(9, 28), 0x20);
    EXPECT_EQ(attribute(7, 29), 0x1F);
    EXPECT_EQ(attribute(11, 25), 0x0E);
    EXPECT_EQ(attribute(11, 56), 0x0E);
    EXPECT_EQ(cursor(), std::make_pair(11, 28));
}

TEST_F(QuitBoxTest, OtherKeysDoNothingInTheBox) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<Esc>x<Enter><Esc><F9><A-c>1"));
    EXPECT_EQ(line(5).substr(24), "\xBA  Answer the question please! \xBA");
    EXPECT_EQ(cursor(), std::make_pair(11, 28));
}

TEST_F(QuitBoxTest, ReturnGoesBackToTheTextAsItWas) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<Down><Right><Right>new<Esc>r"));
    EXPECT_EQ(row(1), "text");
    EXPECT_EQ(row(2), "  new");
    EXPECT_EQ(cursor(), std::make_pair(3, 6));
    EXPECT_EQ(line(25).substr(0, 11), "ALT+C=Color");
    EXPECT_EQ(line(1).substr(62), "WW=ON \xCD\xCDL-002 C-06");
}

TEST_F(QuitBoxTest, CancelLeavesWithoutWritingTheLetter) {
    letter("A.LTR", {"text"});
    ASSERT_TRUE(edit("changed<Esc>c"));
    EXPECT_EQ(folder.read("A.LTR"), "text\r\n");
    EXPECT_FALSE(folder.exists("A.BAK"));
    EXPECT_EQ(qe->dump(), std::string(25, '\n')) << "the screen is cleared";
}

TEST_F(QuitBoxTest, SaveInSmallLettersToo) {
    letter("A.LTR", {"text"});
    ASSERT_TRUE(edit("T<Esc>s<Enter>"));
    EXPECT_EQ(folder.read("A.LTR"), "Text\r\n");
    EXPECT_EQ(qe->dump(), std::string(25, '\n'));
}

TEST_F(QuitBoxTest, F1ShowsTheHelpAndRedrawsAfterAKey) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<Down><Right>typed<F1>"));
    EXPECT_NE(line(1).find("QE"), std::string::npos);
    for (std::string_view word : {"ESC=Quit", "ENTER", "BACKSPACE", "TAB", "HOME", "END", "PgUp",
                                  "INS", "DEL", "F1=HELP", "ALT+C=Color", "ALT+W=WordWrap",
                                  "ALT+I=Ins.Ln.", "ALT+D=Del.Ln.", "ALT+O=Address",
                                  "ALT+R=Reformat", "ALT+M=Margin", "ALT+P=Print"})
        EXPECT_NE(qe->dump().find(word), std::string::npos) << word;
    EXPECT_EQ(cursor(), std::make_pair(25, 40));

    handOff("A.LTR");
    EXPECT_FALSE(edit("<Down><Right>typed<F1>x"));
    EXPECT_EQ(row(2), " typed");
    EXPECT_EQ(cursor(), std::make_pair(3, 7));
    EXPECT_EQ(line(24).substr(0, 7), "F1=HELP");
}

TEST_F(QuitBoxTest, TheHelpProgramRunsThroughTheCommandLine) {
    ScriptedServices services;
    registerEditor(services.programs);
    services.programs.setCommandLine("qehelp");
    EXPECT_EQ(services.programs.runCommandLine(), 0);
    EXPECT_NE(services.dump().find("ALT+R=Reformat"), std::string::npos);
}

}  // namespace
}  // namespace meridock::qe::testing
