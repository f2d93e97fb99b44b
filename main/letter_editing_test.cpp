// "W" from the main menu: the directory listing, the letter prompt, the
// special-file refusal and the hand-off to the editor.
#include "main/letter_editing.h"

#include <gtest/gtest.h>

#include "services/base/settings.h"

#include <filesystem>

#include "clients/letter_file_prompt.h"
#include "main/main_flow_test_support.h"
#include "services/base/fixed_text.h"
#include "services/files/text_file.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::MainProgramRun;

struct EditorProbe : testing::CallProbe {
    std::string handOff;  // the first line of WHATLTR.FLE as the editor finds it
};

void probeEditor(MainProgramRun& run, EditorProbe& probe) {
    run.module("QEWP", [&probe](Services&) {
        probe.called();
        TextFile file(kDefaults, 80);
        if (file.openInput("WHATLTR.FLE").ok() && !file.readNext(probe.handOff).ok())
            probe.handOff = "(no line)";
        return 0;
    });
}

TEST(LetterEditing, PromptAfterTheListing) {
    MainProgramRun run("W");
    run.configured();
    run.run();
    EXPECT_TRUE(run.keysRanOut);
    EXPECT_EQ(run.listings, 1);
    EXPECT_EQ(run.s.backend.bells(), 1);
    EXPECT_EQ(trimRight(run.s.line(24)),
              "        Key letter filename.  Choose from list above or give \"new\" name.");
    EXPECT_EQ(trimRight(run.s.line(25)),
              "    ==> FileName=                    Hit ENTER when done. ESC to ignore.");
    EXPECT_EQ(run.s.attribute(24, 9), 0x0F);
    EXPECT_EQ(run.s.attribute(25, 5), 0x9F);   // bright white on blue, blinking
    EXPECT_EQ(run.s.attribute(25, 19), 0x4F);  // the name field, bright white on red
    EXPECT_EQ(run.s.screen.model().cursor, (Position{25, 19}));
}

// The name reaches the editor in capitals, padded to 12, with the data files
// closed; the editor deletes the hand-off file in its own time.
TEST(LetterEditing, HandOffInCapitals) {
    struct Case {
        const char* typed;
        const char* handedOver;
    };
    const Case cases[] = {
        {"myletter.ltr", "MYLETTER.LTR"},
        {"Rnote001.ltr", "RNOTE001.LTR"},
        {"a-1_z", "A-1_Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MainProgramRun run(std::string("w") + c.typed + "<Enter>x");
        run.configured();
        EditorProbe probe;
        probeEditor(run, probe);
        run.run();
        EXPECT_FALSE(run.keysRanOut);
        EXPECT_EQ(probe.calls, 1);
        EXPECT_TRUE(probe.filesFree);
        EXPECT_EQ(probe.handOff, padRight(c.handedOver, 80));
        EXPECT_EQ(run.office.read("WHATLTR.FLE"), std::string(c.handedOver) + "\r\n");
    }
}

// A hand-off that cannot be written: said so, and the editor is not called
// (it would open no letter, or an older one).
TEST(LetterEditing, AHandOffThatCannotBeWrittenCallsNothing) {
    MainProgramRun run("Wnotes.ltr<Enter>");
    run.configured();
    std::filesystem::create_directory(run.office.path() / "WHATLTR.FLE");
    EditorProbe probe;
    probeEditor(run, probe);
    run.run();
    EXPECT_TRUE(run.keysRanOut);
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(run.s.line(25).substr(17, 48), "WHATLTR.FLE could not be written. Hit ENTER now!");
}

// ESC, or ENTER on a blank name, goes back to the menu without the editor.
TEST(LetterEditing, EscOrBlankNameCallsNothing) {
    for (const char* keys : {"W<Esc>", "W<Enter>", "Wnotes.ltr<Esc>", "W   <Enter>"}) {
        SCOPED_TRACE(keys);
        MainProgramRun run(keys);
        run.configured();
        EditorProbe probe;
        probeEditor(run, probe);
        run.run();
        EXPECT_EQ(probe.calls, 0);
        EXPECT_FALSE(run.office.exists("WHATLTR.FLE"));
        EXPECT_EQ(run.menuPaints, 2);
        EXPECT_TRUE(run.showsMainMenu()) << run.s.dump();
    }
}

// The system's own files are refused in any case; the listing and the prompt
// come back.
TEST(LetterEditing, SpecialFilesAreRefused) {
    for (const char* name : {"letter.inf", "LETTER.INF", "scrnctrl", "ScrnCtrl"}) {
        SCOPED_TRACE(name);
        MainProgramRun refused(std::string("W") + name + "<Enter>");
        refused.configured();
        refused.run();
        EXPECT_TRUE(isBlank(refused.s.line(25)));
        EXPECT_EQ(trimRight(refused.s.line(24)),
                  std::string(12, ' ') + "Cannot edit this special MERIDOCK file. Hit ENTER now!");
        EXPECT_EQ(refused.s.attribute(24, 13), 0x1F);

        MainProgramRun again(std::string("W") + name + "<Enter>q");
        again.configured();
        EditorProbe probe;
        probeEditor(again, probe);
        again.run();
        EXPECT_EQ(again.listings, 2);
        EXPECT_EQ(probe.calls, 0);
        EXPECT_FALSE(again.office.exists("WHATLTR.FLE"));
        EXPECT_TRUE(isBlank(again.s.line(24).substr(0, 8)));
        EXPECT_EQ(again.s.line(24).substr(8, 20), "Key letter filename.");
    }
}

TEST(LetterEditing, SpecialFileNames) {
    EXPECT_TRUE(isSpecialFile("LETTER.INF  "));
    EXPECT_TRUE(isSpecialFile("SCRNCTRL    "));
    EXPECT_FALSE(isSpecialFile("LETTER.IN   "));
    EXPECT_FALSE(isSpecialFile("XLETTER.INF "));
    EXPECT_FALSE(isSpecialFile("SCRNCTRL.TXT"));
    EXPECT_FALSE(isSpecialFile("MERIDOCK.CFG"));  // only the two named
}

}  // namespace
}  // namespace meridock
