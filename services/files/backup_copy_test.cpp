#include "services/files/backup_copy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "services/files/text_file.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::OfficeFolder;

size_t filesIn(const OfficeFolder& office) {
    size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(office.path())) ++count;
    return count;
}

TEST(BackupCopy, TheFileStaysInPlaceAndItsNextVersionLeavesTheBackupAlone) {
    OfficeFolder office;
    office.write("LETTER.LTR", "first\r\n");
    office.write("letter.bak", "older\r\n");  // found whatever its case
    ASSERT_TRUE(keepBackupCopy("LETTER.LTR", "LETTER.BAK", kDefaults));
    EXPECT_EQ(office.read("LETTER.LTR"), "first\r\n");
    EXPECT_EQ(office.read("letter.bak"), "first\r\n");

    TextFile next(kDefaults);
    ASSERT_TRUE(next.openOutput("LETTER.LTR").ok());
    ASSERT_TRUE(next.write("second").ok());
    ASSERT_TRUE(next.close().ok());
    EXPECT_EQ(office.read("LETTER.LTR"), "second\r\n");
    EXPECT_EQ(office.read("letter.bak"), "first\r\n");
    EXPECT_EQ(filesIn(office), 2u) << "no temporary file is left";
}

TEST(BackupCopy, AMissingFileOrABackupThatIsTheFileChangesNothing) {
    OfficeFolder office;
    office.write("OLD.BAK", "keep\r\n");
    EXPECT_FALSE(keepBackupCopy("MISSING.LTR", "OLD.BAK", kDefaults));
    EXPECT_EQ(office.read("OLD.BAK"), "keep\r\n");
    EXPECT_TRUE(keepBackupCopy("OLD.BAK", "old.bak", kDefaults));
    EXPECT_EQ(office.read("OLD.BAK"), "keep\r\n");
    EXPECT_EQ(filesIn(office), 1u);
}

}  // namespace
}  // namespace meridock
