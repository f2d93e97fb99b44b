// Loading and saving letters: the hand-off, the size limits, the save
// dialogue and the backup.
#include <gtest/gtest.h>

#include "editor/flow_test_support.h"

namespace meridock::qe::testing {
namespace {

using LetterFileTest = EditorFlow;

std::string full80(int n) {
    std::string line = "Line " + std::to_string(n) + " ";
    line.resize(80, static_cast<char>('a' + n % 26));
    return line;
}

std::vector<std::string> fullLines(int count) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) lines.push_back(full80(n));
    return lines;
}

// S picks saving in the quit box, and Enter accepts the name that the prompt already shows.
constexpr std::string_view kSaveUnchanged = "<Esc>S<Enter>";

// Both limits are reached at once without being passed. As nothing is edited, letter and backup
// must hold the same bytes.
TEST_F(LetterFileTest, AFullLetterOf308LinesOf80CharactersLoadsWhole) {
    letter("FULL.LTR", fullLines(308));
    ASSERT_TRUE(edit(kSaveUnchanged));
    EXPECT_EQ(folder.read("FULL.LTR"), linesFile(fullLines(308)));
    EXPECT_EQ(folder.read("FULL.BAK"), linesFile(fullLines(308)));
}

struct LoadErrorCase {
    const char* name;
    std::vector<std::string> lines;
    const char* problem;
};

class LoadErrorTest : public EditorFlow, public ::testing::WithParamInterface<LoadErrorCase> {};

// With no keys scripted, the edit cannot finish and returns false, which leaves the error screen
// in place to be examined. The letter must keep its bytes although loading gave up on it, and the
// hand-off is gone even after a failed load.
TEST_P(LoadErrorTest, ShowsTheErrorScreenUntilAKeyIsPressed) {
    letter("BIG.LTR", GetParam().lines);
    std::string before = folder.read("BIG.LTR");
    ASSERT_FALSE(edit("")) << "the error waits for a key";
    EXPECT_EQ(line(1), "QE only allows files of up to 308 lines. Any file that");
    EXPECT_EQ(line(2), "has more lines than 308 cannot be used with QE.");
    EXPECT_EQ(line(3), "      also;");
    EXPECT_EQ(line(4), "Lines cannot exceed 80 charactees in length.");
    EXPECT_EQ(line(5), "");
    EXPECT_EQ(line(6), "Your problem is as follows:");
    EXPECT_EQ(line(8), GetParam().problem);
    EXPECT_EQ(line(10), "The file was left as it is. Hit any key to go back.");
    EXPECT_EQ(attribute(1, 1), 0x0E);
    EXPECT_EQ(attribute(8, 1), 0x0F);
    EXPECT_EQ(folder.read("BIG.LTR"), before);
    EXPECT_FALSE(folder.exists("WHATLTR.FLE"));

    // One key, any key, and the editor returns with the screen as it was.
    letter("BIG.LTR", GetParam().lines);
    // The first call used up the hand-off, so the letter was set up again. No keys left over shows
    // that the error screen took exactly this one.
    ASSERT_TRUE(edit("x"));
    EXPECT_EQ(qe->backend.keysLeft(), 0u);
    EXPECT_EQ(line(8), GetParam().problem);
    EXPECT_EQ(folder.read("BIG.LTR"), before);
}

// Takes the lines by value, so the caller's list is not changed.
std::vector<std::string> withLine(std::vector<std::string> lines, std::string last) {
    lines.push_back(std::move(last));
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LoadErrorTest,
    ::testing::Values(
        LoadErrorCase{"Line309", withLine(fullLines(308), "one too many"),
                      "More than 308 lines in the file."},
        LoadErrorCase{"WideLine309", withLine(fullLines(308), full80(309) + "x"),
                      "Encountered a line wider than 80 characters."},
        LoadErrorCase{"WideFirstLine", {std::string(81, 'w')},
                      "Encountered a line wider than 80 characters."},
        LoadErrorCase{"CharacterAtColumn100", {std::string(80, 'w') + std::string(19, ' ') + "!"},
                      "Encountered a line wider than 80 characters."}),
    [](const auto& info) { return info.param.name; });

// 80 characters and 20 spaces fill the record of 100 exactly. Since only spaces follow column 80,
// the line loads, and it is written back without them.
TEST_F(LetterFileTest, SpacesAfterColumn80AreDropped) {
    letter("WIDE.LTR", {full80(1) + std::string(20, ' '), "second"});
    ASSERT_TRUE(edit(kSaveUnchanged));
    EXPECT_EQ(folder.read("WIDE.LTR"), linesFile({full80(1), "second"}));
}

// "LETTER12.LTR" is exactly 12 characters, so "XYZ and more" is cut off, and the second line of
// the hand-off plays no part. In row 24 the name ends at column 80, after eight border characters
// from column 61.
TEST_F(LetterFileTest, TheHandOffNamesTheLetterWithItsFirst12CharactersAndIsDeleted) {
    folder.write("LETTER12.LTR", "Dear friend\r\n");
    folder.write("WHATLTR.FLE", "LETTER12.LTRXYZ and more\r\nLETTER2.LTR\r\n");
    EXPECT_FALSE(edit(""));
    EXPECT_FALSE(folder.exists("WHATLTR.FLE"));
    EXPECT_EQ(row(1), "Dear friend");
    EXPECT_EQ(line(24).substr(60), "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCDLETTER12.LTR");
}

// The scripted key is still waiting afterwards, so the editor never asked for input, and 25 bare
// line ends mean that nothing was drawn.
TEST_F(LetterFileTest, WithoutAHandOffTheEditorReturnsAtOnce) {
    ASSERT_TRUE(edit("x"));
    EXPECT_EQ(qe->backend.keysLeft(), 1u);
    EXPECT_EQ(qe->dump(), std::string(25, '\n'));
}

// Here the hand-off exists but has no first line to take a name from, which must end the call just
// as a missing one does.
TEST_F(LetterFileTest, AnEmptyHandOffReturnsAtOnce) {
    folder.write("WHATLTR.FLE", "");
    ASSERT_TRUE(edit("x"));
    EXPECT_EQ(qe->backend.keysLeft(), 1u);
}

// Typing replaces characters here, so "N" turns "old text" into "Nld text". The older backup has
// to give way to the version that was on disk just before the save.
TEST_F(LetterFileTest, SavingALoadedLetterKeepsThePreviousVersionAsTheBackup) {
    letter("LETTER1.LTR", {"old text"});
    folder.write("LETTER1.BAK", "older text\r\n");
    ASSERT_TRUE(edit("N" + std::string(kSaveUnchanged)));
    EXPECT_EQ(folder.read("LETTER1.LTR"), "Nld text\r\n");
    EXPECT_EQ(folder.read("LETTER1.BAK"), "old text\r\n");
}

// In a shell the ";" would end one command and "touch Y" would create a file, so neither spelling
// of Y may appear. The stem ends at the space, which makes the backup name "X;touch.BAK".
TEST_F(LetterFileTest, TheBackupNeverRunsTheLettersNameAsACommand) {
    letter("X;touch Y", {"text"});
    ASSERT_TRUE(edit(std::string(kSaveUnchanged)));
    EXPECT_FALSE(folder.exists("Y"));
    EXPECT_FALSE(folder.exists("y"));
    EXPECT_EQ(folder.read("X;touch.BAK"), "text\r\n");
    EXPECT_EQ(folder.read("X;touch Y"), "text\r\n");
}

// The name has 12 characters and no ".", so all of it is the stem and no backup name can be
// formed. The save must still succeed.
TEST_F(LetterFileTest, ANameWithAStemOfMoreThan11CharactersIsSavedWithoutABackup) {
    letter("ABCDEFGHIJKL", {"old"});
    ASSERT_TRUE(edit("N" + std::string(kSaveUnchanged)));
    EXPECT_EQ(folder.read("ABCDEFGHIJKL"), "Nld\r\n");
    // Counting the directory entries would reveal a backup under a shortened or otherwise
    // unexpected name too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator{}),
              2) << "the letter and QE.CFG only";
}

// NEW.LTR is not on disk before the save, so there is no previous version to keep, and a backup
// left from earlier must not be touched.
TEST_F(LetterFileTest, ANewLetterIsSavedWithoutABackup) {
    handOff("NEW.LTR");
    folder.write("NEW.BAK", "keep me\r\n");
    ASSERT_TRUE(edit("Hello" + std::string(kSaveUnchanged)));
    EXPECT_EQ(folder.read("NEW.LTR"), "Hello\r\n");
    EXPECT_EQ(folder.read("NEW.BAK"), "keep me\r\n");
}

// The label takes columns 18 to 38 and the name field columns 39 to 58. The attributes are checked
// at both ends of the field, and the cursor waits on its first column.
TEST_F(LetterFileTest, TheSavePromptShowsTheNameUnderTheQuitBox) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<Esc>S"));
    EXPECT_EQ(qe->line(14).substr(17, 41), "File will be called: A.LTR               ");
    EXPECT_EQ(line(16), std::string(20, ' ') + "Leave as is or change, then hit ENTER");
    EXPECT_EQ(attribute(14, 18), 0x2F);
    EXPECT_EQ(attribute(14, 39), 0x1F);
    EXPECT_EQ(attribute(14, 58), 0x1F);
    EXPECT_EQ(attribute(16, 21), 0x0E);
    EXPECT_EQ(cursor(), std::make_pair(14, 39));
    EXPECT_EQ(line(5).substr(24), "\xBA  Answer the question please! \xBA") << "the box stays";
}

// "B" is typed over the first letter of "A.LTR", which gives "B.LTR", a file other than the one
// opened.
TEST_F(LetterFileTest, AnotherExistingFileIsRefusedAndThePromptShowsTheRejectedName) {
    letter("A.LTR", {"text"});
    folder.write("B.LTR", "other\r\n");
    EXPECT_FALSE(edit("<Esc>SB<Enter>"));
    EXPECT_EQ(line(18), std::string(12, ' ') + "FILE ALREADY EXISTS.....HIT ENTER TO TRY ANOTHER NAME");
    EXPECT_EQ(attribute(18, 13), 0x0E);

    handOff("A.LTR");
    // The second Enter leaves the message, and "C" then overwrites the "B" that stands in the
    // field. A.LTR gets no backup because the save under another name does not replace it.
    ASSERT_TRUE(edit("<Esc>SB<Enter><Enter>C<Enter>"));
    EXPECT_EQ(folder.read("C.LTR"), "text\r\n");
    EXPECT_EQ(folder.read("B.LTR"), "other\r\n");
    EXPECT_EQ(folder.read("A.LTR"), "text\r\n");
    EXPECT_FALSE(folder.exists("A.BAK"));
}

// After the message is left, the field must hold the refused name and not the original one, and
// the message row must be empty again.
TEST_F(LetterFileTest, ARejectedNameStandsInTheFieldAgain) {
    letter("A.LTR", {"text"});
    folder.write("B.LTR", "other\r\n");
    EXPECT_FALSE(edit("<Esc>SB<Enter><Enter>"));
    EXPECT_EQ(qe->line(14).substr(38, 20), "B.LTR               ");
    EXPECT_EQ(line(18), "");
}

// Two Rights reach column 41, where Del makes "LETTER.LTR" into "LETER.LTR". Five Lefts go to
// column 36, where "x" lands on the label and moves the cursor to 37. Eight Rights reach column
// 45, the seventh place in the field, so "1" replaces the "L" after the dot. The saved name is
// "LETER.1TR", without the "x".
TEST_F(LetterFileTest, TheNameIsEditedOnTheScreen) {
    letter("LETTER.LTR", {"text"});
    // Del takes a "T" out; the cursor may leave the field, but only what
    // stands in columns 39-58 counts.
    EXPECT_FALSE(edit("<Esc>S<Right><Right><Del>" + repeat("<Left>", 5) + "x" + repeat("<Right>", 8) + "1"));
    EXPECT_EQ(qe->line(14).substr(35, 23), "x: LETER.1TR           ");
    handOff("LETTER.LTR");
    ASSERT_TRUE(edit("<Esc>S<Right><Right><Del>" + repeat("<Left>", 5) + "x" + repeat("<Right>", 8) + "1<Enter>"));
    EXPECT_EQ(folder.read("LETER.1TR"), "text\r\n");
}

// Five Dels remove all of "A.LTR". After the refusal the field is still empty, so "Z" alone
// becomes the name.
TEST_F(LetterFileTest, ANameOfOnlySpacesIsRefused) {
    letter("A.LTR", {"text"});
    EXPECT_FALSE(edit("<Esc>S<Del><Del><Del><Del><Del><Enter>"));
    EXPECT_EQ(line(18), std::string(12, ' ') + "THE FILE NEEDS A NAME.....HIT ENTER TO TRY AGAIN");
    handOff("A.LTR");
    ASSERT_TRUE(edit("<Esc>S<Del><Del><Del><Del><Del><Enter><Enter>Z<Enter>"));
    EXPECT_EQ(folder.read("Z"), "text\r\n");
}

// A directory holds the name, so no file can be created under it. The hand-off is written anew
// before each call because the editor deletes it. In the last call "KEPT" covers all three letters
// of "SUB", so no Del is needed first.
TEST_F(LetterFileTest, ALetterThatCannotBeWrittenIsReportedAndStaysInTheEditor) {
    std::filesystem::create_directory(folder.path() / "SUB");
    handOff("SUB");
    EXPECT_FALSE(edit("Keep this<Esc>S<Enter>"));
    EXPECT_EQ(line(18),
              std::string(12, ' ') + "FILE COULD NOT BE WRITTEN.....HIT ENTER TO GO BACK TO THE LETTER");
    handOff("SUB");
    EXPECT_FALSE(edit("Keep this<Esc>S<Enter><Enter>"));
    EXPECT_EQ(row(1), "Keep this");
    EXPECT_EQ(line(25).substr(0, 11), "ALT+C=Color");
    // The text can still go under another name.
    handOff("SUB");
    ASSERT_TRUE(edit("Keep this<Esc>S<Enter><Enter><Esc>SKEPT<Enter>"));
    EXPECT_EQ(folder.read("KEPT"), "Keep this\r\n");
}

// A name that reaches one of the system's own files is refused before
// anything is renamed or written, whether the letter was opened under it (as
// W hands MERIDOCK.DAT over) or it is typed at the prompt; the text is then
// saved under another name.
struct SystemFileCase {
    const char* name;
    const char* opened;  // the hand-off
    const char* typed;   // over the name at the prompt; empty: left as is
};

// The two members must stay in this order: members are initialised as declared, and the second is
// built from the first.
class SystemFileSaveTest : public EditorFlow, public ::testing::WithParamInterface<SystemFileCase> {
protected:
    const std::vector<std::string> lines = {"Client file", "of the office"};
    // Bytes that must stay as they are, loadable as a letter.
    const std::string clientFile = linesFile(lines);
};

TEST_P(SystemFileSaveTest, IsRefusedAndNothingOnDiskChanges) {
    folder.write("MERIDOCK.DAT", clientFile);
    // The link is relative to its folder, and its stored target is compared as plain text at the
    // end.
    std::filesystem::create_symlink("MERIDOCK.DAT", folder.path() / "CLIENTS.LTR");
    std::filesystem::create_hard_link(folder.path() / "MERIDOCK.DAT", folder.path() / "SAME.LTR");
    std::string_view opened = GetParam().opened;
    // A case that types a name needs an ordinary letter to open. In the other cases the opened
    // name already leads to MERIDOCK.DAT, so nothing is written here.
    if (!std::string_view(GetParam().typed).empty()) folder.write(opened, linesFile(lines));
    handOff(opened);
    const std::string saveAs = "<Esc>S" + std::string(GetParam().typed) + "<Enter>";

    // Two Downs reach the empty third line. The added word makes the text differ from the client
    // file, so a wrongly accepted save would change its bytes.
    EXPECT_FALSE(edit("<Down><Down>Added" + saveAs));
    EXPECT_EQ(line(18), std::string(12, ' ') + "THAT NAME BELONGS TO A MERIDOCK FILE.....HIT ENTER TO TRY AGAIN");
    EXPECT_EQ(attribute(18, 13), 0x0E);

    // ENTER asks again; the text goes under a new name, the rest stays.
    handOff(opened);
    // 20 Dels empty the field whatever its length; otherwise the end of a longer refused name
    // would stay behind "KEPT".
    ASSERT_TRUE(edit("<Down><Down>Added" + saveAs + "<Enter>" + repeat("<Del>", 20) + "KEPT<Enter>"));
    EXPECT_EQ(folder.read("KEPT"), linesFile({"Client file", "of the office", "Added"}));
    EXPECT_EQ(folder.read("MERIDOCK.DAT"), clientFile);
    // Renaming or replacing would show here even with equal bytes: the link would be gone or point
    // elsewhere, or the count of hard links would fall from 2.
    EXPECT_EQ(std::filesystem::read_symlink(folder.path() / "CLIENTS.LTR"), "MERIDOCK.DAT");
    EXPECT_EQ(std::filesystem::hard_link_count(folder.path() / "MERIDOCK.DAT"), 2u);
    for (const char* absent : {"MERIDOCK.BAK", "CLIENTS.BAK", "SAME.BAK", "MERIMEMO.DAT", "LETTER.INF", "SCRNCTRL"})
        EXPECT_FALSE(folder.exists(absent)) << absent;
}

// The first four cases open the client file under some name and leave the prompt alone; the other
// six start from the letter A and type over it. The last three names have no file on disk, so the
// refusal cannot depend on finding one.
INSTANTIATE_TEST_SUITE_P(
    Names, SystemFileSaveTest,
    ::testing::Values(SystemFileCase{"OpenedAsTheClientFile", "MERIDOCK.DAT", ""},
                      SystemFileCase{"OpenedInSmallLetters", "meridock.dat", ""},
                      SystemFileCase{"OpenedThroughALink", "CLIENTS.LTR", ""},
                      SystemFileCase{"OpenedThroughAHardLink", "SAME.LTR", ""},
                      SystemFileCase{"TypedInMixedCase", "A", "Meridock.Dat"},
                      SystemFileCase{"TypedWithAFolder", "A", ".\\meridock.dat"},
                      SystemFileCase{"TypedAsALink", "A", "clients.ltr"},
                      SystemFileCase{"TypedMemoFileNotThereYet", "A", "MERIMEMO.DAT"},
                      SystemFileCase{"TypedCatalogNotThereYet", "A", "letter.inf"},
                      SystemFileCase{"TypedSettingsNotThereYet", "A", "ScrnCtrl"}),
    [](const auto& info) { return info.param.name; });

// The keys are typed into an empty letter, and the file is the exact content expected after the
// save.
struct WrittenCase {
    const char* name;
    std::string keys;
    std::string file;
};

class WrittenFileTest : public EditorFlow, public ::testing::WithParamInterface<WrittenCase> {};

TEST_P(WrittenFileTest, HoldsLinesOneToTheLastNonBlankLine) {
    handOff("OUT.LTR");
    ASSERT_TRUE(edit(GetParam().keys + std::string(kSaveUnchanged)));
    EXPECT_EQ(folder.read("OUT.LTR"), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WrittenFileTest,
    ::testing::Values(WrittenCase{"AllBlank", "", ""},
                      WrittenCase{"SpacesOnly", "   <Enter>  ", ""},
                      WrittenCase{"FiveLines", "one<Enter><Enter>three<Enter>four<Enter>five<Enter><Enter>",
                                  "one\r\n\r\nthree\r\nfour\r\nfive\r\n"}),
    [](const auto& info) { return info.param.name; });

// The first call changes the margin and presses the <A-w> and <Ins> keys before it ends. The later
// calls must show none of that, so settings may not be carried over in the editor object. Each
// call needs its own hand-off.
TEST_F(LetterFileTest, EveryCallStartsFromTheInitialState) {
    letter("A.LTR", {"text"});
    ASSERT_TRUE(edit(marginKeys(60) + "<A-w><Ins><Esc>C"));
    handOff("A.LTR");
    EXPECT_FALSE(edit(""));
    EXPECT_EQ(status(), "WW=ON \xCD\xCDL-001 C-01");
    EXPECT_EQ(line(1).substr(0, 6), "\xCD\xCD\xCD\xCD\xCD\xCD");
    EXPECT_EQ(character(2, 61), ' ') << "no margin marker: margin 80";
    handOff("A.LTR");
    EXPECT_FALSE(edit("<A-p>"));
    EXPECT_EQ(qe->line(7).substr(63, 2), "54");
    EXPECT_EQ(qe->line(8).substr(63, 2), "00");
    EXPECT_EQ(qe->line(9).substr(63, 2), "05");
}

}  // namespace
}  // namespace meridock::qe::testing
