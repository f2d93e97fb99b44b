// The editor stopped by a signal before the letter was saved: the text is
// kept beside the letter and offered the next time the letter is opened.
#include "editor/rescue.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "editor/flow_test_support.h"

namespace meridock::qe {
namespace {

using testing::EditorFlow;
using testing::linesFile;

constexpr std::string_view kSave = "<Esc>S<Enter>";

class RescueTest : public EditorFlow {
  protected:
    // The editor's run, ended by the signal when the keys run out; the farewell.
    std::string stop(std::string_view keys, int signal = SIGHUP) {
        qe = std::make_unique<meridock::testing::ScriptedServices>(keys);
        registerEditor(qe->programs);
        qe->backend.endsWithSignal = signal;
        try {
            qe->programs.callModule("QEWP");
        } catch (const SessionEnded& ending) {
            EXPECT_EQ(ending.signal, signal);
            return ending.farewell;
        }
        ADD_FAILURE() << "the session did not end";
        return {};
    }

    std::string kept(const std::string& name) const {
        return "meridock: the letter LETTER1.LTR was not saved; its text is kept in " +
               (folder.path() / name).string();
    }
};

TEST_F(RescueTest, EachEndingSignalKeepsTheTextBesideTheLetterAndItsBackup) {
    for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        letter("LETTER1.LTR", {"old text"});
        folder.write("LETTER1.BAK", "older text\r\n");
        EXPECT_EQ(stop("New<Enter>", signal), kept("LETTER1.LTR.RESCUE"));
        EXPECT_EQ(folder.read("LETTER1.LTR.RESCUE"), linesFile({"New text"}));
        EXPECT_EQ(folder.read("LETTER1.LTR"), "old text\r\n");
        EXPECT_EQ(folder.read("LETTER1.BAK"), "older text\r\n");
        std::filesystem::remove(folder.path() / "LETTER1.LTR.RESCUE");
    }
}

TEST_F(RescueTest, ANewLetterNeverSavedIsKeptToo) {
    handOff("NEW.LTR");
    EXPECT_EQ(stop("Dear friend,"),
              "meridock: the letter NEW.LTR was not saved; its text is kept in " +
                  (folder.path() / "NEW.LTR.RESCUE").string());
    EXPECT_EQ(folder.read("NEW.LTR.RESCUE"), "Dear friend,\r\n");
    EXPECT_FALSE(folder.exists("NEW.LTR"));
}

TEST_F(RescueTest, NothingChangedNothingIsWritten) {
    letter("LETTER1.LTR", {"old text"});
    EXPECT_EQ(stop("<Down><Right>"), "");
    EXPECT_FALSE(folder.exists("LETTER1.LTR.RESCUE"));
    handOff("EMPTY.LTR");
    EXPECT_EQ(stop(""), "");
    EXPECT_FALSE(folder.exists("EMPTY.LTR.RESCUE"));
}

TEST_F(RescueTest, TheNextOpenOffersTheRescuedCopy) {
    letter("LETTER1.LTR", {"old text"});
    folder.write("LETTER1.LTR.RESCUE", linesFile({"rescued text"}));
    EXPECT_FALSE(edit(""));
    EXPECT_EQ(line(1), "A rescued copy of this letter is there: LETTER1.LTR.RESCUE");
    EXPECT_EQ(line(2), "It was kept when the editor was stopped before the letter was saved.");
    EXPECT_EQ(line(4), "Y = edit the rescued text     N = edit the letter as it was saved");

    // Y: the rescued text; saved, it is the letter and the copy is gone.
    letter("LETTER1.LTR", {"old text"});
    ASSERT_TRUE(edit("xY" + std::string(kSave)));
    EXPECT_EQ(folder.read("LETTER1.LTR"), linesFile({"rescued text"}));
    EXPECT_EQ(folder.read("LETTER1.BAK"), "old text\r\n");
    EXPECT_FALSE(folder.exists("LETTER1.LTR.RESCUE"));
}

TEST_F(RescueTest, DecliningTheOfferKeepsTheCopyAndANewRescueGoesBesideIt) {
    letter("LETTER1.LTR", {"old text"});
    folder.write("LETTER1.LTR.RESCUE", linesFile({"rescued text"}));
    for (std::string_view no : {"n", "<Esc>"}) {
        letter("LETTER1.LTR", {"old text"});
        EXPECT_FALSE(edit(no));
        EXPECT_EQ(row(1), "old text") << no;
    }
    letter("LETTER1.LTR", {"old text"});
    EXPECT_EQ(stop("N2"), kept("LETTER1.LTR.RESCUE2"));
    EXPECT_EQ(folder.read("LETTER1.LTR.RESCUE"), linesFile({"rescued text"}));
    EXPECT_EQ(folder.read("LETTER1.LTR.RESCUE2"), linesFile({"2ld text"}));
}

TEST_F(RescueTest, ARescuedCopyTakenUpIsKeptAgainInItsOwnPlace) {
    letter("LETTER1.LTR", {"old text"});
    folder.write("LETTER1.LTR.RESCUE", linesFile({"rescued text"}));
    EXPECT_EQ(stop("YR"), kept("LETTER1.LTR.RESCUE"));
    EXPECT_EQ(folder.read("LETTER1.LTR.RESCUE"), linesFile({"Rescued text"}));
    EXPECT_FALSE(folder.exists("LETTER1.LTR.RESCUE2"));
    EXPECT_EQ(folder.read("LETTER1.LTR"), "old text\r\n");
}

}  // namespace
}  // namespace meridock::qe
