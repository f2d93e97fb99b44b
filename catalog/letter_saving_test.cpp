#include "catalog/letter_saving.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "services/base/fixed_text.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::OfficeFolder;

TEST(LetterSaving, BackupNameFollowsTheEditorsStemRule) {
    struct Case {
        std::string_view name;
        std::optional<std::string> backup;
    };
    const Case cases[] = {
        {"RNOTE007.LTR", "RNOTE007.BAK"},    {"LETTER1.TXT ", "LETTER1.BAK"},
        {"MEMO        ", "MEMO.BAK"},        {"A.B.C       ", "A.BAK"},
        {"ELEVENCHARS ", "ELEVENCHARS.BAK"}, {"TWELVECHARSX", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(backupName(c.name), c.backup) << c.name;
}

TEST(LetterSaving, WritesEightyCharacterLinesWithoutTrailingSpaces) {
    OfficeFolder office;
    EXPECT_EQ(saveLetter("NEW.LTR     ", {"Hello.   ", "", std::string(58, ' ')}, kDefaults),
              SaveResult::Written);
    EXPECT_EQ(office.read("NEW.LTR"), "Hello.\r\n\r\n\r\n");
    EXPECT_FALSE(office.exists("NEW.BAK"));
}

TEST(LetterSaving, AnExistingFileBecomesTheBackupWhateverTheCaseOfItsName) {
    OfficeFolder office;
    office.write("mine.ltr", "Edited by hand.\r\n");
    office.write("MINE.BAK", "Older.\r\n");
    EXPECT_EQ(saveLetter("MINE.LTR    ", {"From the catalog."}, kDefaults), SaveResult::Written);
    EXPECT_EQ(office.read("MINE.BAK"), "Edited by hand.\r\n");
    // The letter keeps the name it had; its new version took its place.
    EXPECT_EQ(office.read("mine.ltr"), "From the catalog.\r\n");
    EXPECT_FALSE(office.exists("MINE.LTR"));
}

// Another session reading the letter while it is saved again and again finds
// a whole version every time, never a missing or a half-written file.
TEST(LetterSaving, AReaderInAnotherSessionAlwaysFindsAWholeLetter) {
    OfficeFolder office;
    const std::vector<std::string> versions[] = {{"Dear client,", "first version."},
                                                 {"Dear client,", "second version, longer."}};
    const std::string whole[] = {"Dear client,\r\nfirst version.\r\n",
                                 "Dear client,\r\nsecond version, longer.\r\n"};
    ASSERT_EQ(saveLetter("SHARED.LTR  ", versions[0], kDefaults), SaveResult::Written);
    std::atomic<bool> saving{true};
    std::atomic<int> reads{0}, faults{0};
    std::thread reader([&] {
        const std::filesystem::path path = office.path() / "SHARED.LTR";
        while (saving || reads == 0) {
            std::ifstream in(path, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.is_open() || (text != whole[0] && text != whole[1])) ++faults;
            ++reads;
        }
    });
    for (int n = 1; n <= 200; ++n) EXPECT_EQ(saveLetter("SHARED.LTR  ", versions[n % 2], kDefaults), SaveResult::Written);
    saving = false;
    reader.join();
    EXPECT_EQ(faults, 0) << "of " << reads << " reads";
    EXPECT_EQ(office.read("SHARED.LTR"), whole[0]);
    EXPECT_EQ(office.read("SHARED.BAK"), whole[1]);
}

TEST(LetterSaving, AFileThatCannotBeKeptAsABackupIsLeftAlone) {
    struct Case {
        std::string_view name;
        SaveResult result;
    };
    const Case cases[] = {
        {"KEEP.BAK    ", SaveResult::NoBackupName},  // it would be its own backup
        {"TWELVECHARSX", SaveResult::NoBackupName},
    };
    for (const Case& c : cases) {
        OfficeFolder office;
        std::string file(c.name.substr(0, c.name.find(' ')));
        office.write(file, "Precious.\r\n");
        EXPECT_EQ(saveLetter(c.name, {"From the catalog."}, kDefaults), c.result) << c.name;
        EXPECT_EQ(office.read(file), "Precious.\r\n") << c.name;
    }
}

TEST(LetterSaving, TheSystemsOwnFilesAreNeverWrittenOver) {
    for (std::string_view name : {"MERIDOCK.DAT", "merimemo.dat", "MERIDOCK.CFG", "LETTER.INF  ",
                                  "WHATLTR.FLE ", "SCRNCTRL    "}) {
        OfficeFolder office;
        std::string file = upperAscii(trimRight(name));
        office.write(file, "The system's own.\r\n");
        EXPECT_EQ(saveLetter(name, {"From the catalog."}, kDefaults), SaveResult::SystemFile) << name;
        EXPECT_EQ(office.read(file), "The system's own.\r\n") << name;
        EXPECT_FALSE(office.exists(file.substr(0, file.find('.')) + ".BAK")) << name;
    }
}

TEST(LetterSaving, ASystemFileReachedByAnotherNameIsNeverWrittenOver) {
    struct Case {
        std::string_view name;
        std::string_view link;  // a hard link of that name to the client file, if any
    };
    const Case cases[] = {
        {"./SCRNCTRL  ", ""},
        {"x/../LETTER.INF", ""},
        {"CLIENTS.LTR ", "CLIENTS.LTR"},
    };
    for (const Case& c : cases) {
        OfficeFolder office;
        for (std::string_view file : {"MERIDOCK.DAT", "SCRNCTRL", "LETTER.INF"})
            office.write(std::string(file), "The system's own.\r\n");
        std::filesystem::create_directory("x");
        if (!c.link.empty()) std::filesystem::create_hard_link("MERIDOCK.DAT", c.link);
        EXPECT_EQ(saveLetter(c.name, {"From the catalog."}, kDefaults), SaveResult::SystemFile) << c.name;
        for (std::string_view file : {"MERIDOCK.DAT", "SCRNCTRL", "LETTER.INF"})
            EXPECT_EQ(office.read(std::string(file)), "The system's own.\r\n") << c.name;
    }
}

TEST(LetterSaving, ANameThatCannotBeWrittenIsReported) {
    OfficeFolder office;
    std::filesystem::create_directory(office.path() / "FOLDER.LTR");
    EXPECT_EQ(saveLetter("FOLDER.LTR  ", {"Text."}, kDefaults), SaveResult::WriteFailed);
    EXPECT_EQ(saveLetter("            ", {"Text."}, kDefaults), SaveResult::WriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(office.path() / "FOLDER.LTR"));
}

}  // namespace
}  // namespace meridock
