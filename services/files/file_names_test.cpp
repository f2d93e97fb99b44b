#include "services/files/file_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "services/base/settings.h"
#include "services/testing.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

std::string field(std::string_view name) {
    std::string out(name);
    out.resize(65, ' ');
    return out;
}

TEST(FileNamesTest, NamesBecomePaths) {
    testing::OfficeFolder folder;
    fs::create_directories("home");
    fs::create_directories("letters/old");
    fs::create_directories("drive-d");
    for (const char* name : {"meridock.dat", "letters/Jones.ltr", "home/qe.cfg", "BOTH", "both"})
        folder.write(name, "x");
    Settings settings = Settings::parse("C=" + (folder.path() / "home").string() + "\nd=drive-d\n");

    struct Case {
        const char* what;
        std::string name;
        fs::path expected;
    };
    const Case cases[] = {
        {"a padded name field", field("MERIDOCK.DAT"), "meridock.dat"},
        {"a new file keeps its case", field("New.Txt"), "New.Txt"},
        {"backslashes separate folders", "LETTERS\\JONES.LTR", "letters/Jones.ltr"},
        {"slashes too", "letters/OLD/Smith.LTR", "letters/old/Smith.LTR"},
        {"a missing folder keeps its case", "NEWDIR\\NEW.TXT", "NEWDIR/NEW.TXT"},
        {"the exact name comes first", "both", "both"},
        {"drive C from the settings", field("C:\\QE.CFG"), folder.path() / "home/qe.cfg"},
        {"a drive without a backslash", "c:QE.CFG", folder.path() / "home/qe.cfg"},
        {"drive D from the settings", "D:\\FILE.TXT", "drive-d/FILE.TXT"},
        {"an unmapped drive is the current folder", "E:\\FILE.TXT", "./FILE.TXT"},
        {"code page 437 letters are UTF-8 on disk", "CAF\x90.TXT", "CAF\xC3\x89.TXT"},
        {"a blank field", field(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolveFileName(c.name, settings), c.expected);
    }
}

TEST(FileNamesTest, DriveCIsTheHomeFolderByDefault) {
    testing::OfficeFolder folder;
    testing::Environment environment;
    environment.set("HOME", folder.path().c_str());
    folder.write("QE.CFG", "x");
    EXPECT_EQ(resolveFileName("C:\\qe.cfg", Settings{}), folder.path() / "QE.CFG");
}

// Settings loaded from a folder other than the current directory find the
// names without a drive there, matched without case in that folder; a drive
// or a leading backslash goes where it always goes.
TEST(FileNamesTest, NamesWithoutADriveAreInTheSettingsFolder) {
    testing::OfficeFolder folder;
    fs::create_directories("office/Letters");
    folder.write("office/SCRNCTRL", "C=elsewhere\n");
    folder.write("office/meridock.dat", "x");
    folder.write("MERIDOCK.DAT", "not the office's");
    const Settings office = Settings::load("office");
    EXPECT_EQ(resolveFileName("MERIDOCK.DAT", office), "office/meridock.dat");
    EXPECT_EQ(resolveFileName("LETTERS\\A.LTR", office), "office/Letters/A.LTR");
    EXPECT_EQ(resolveFileName("C:\\QE.CFG", office), "elsewhere/QE.CFG");
    EXPECT_EQ(resolveFileName("\\tmp", office), "/tmp");
    EXPECT_EQ(resolveFileName("MERIDOCK.DAT", Settings::load(".")), "MERIDOCK.DAT");
}

}  // namespace
}  // namespace meridock
