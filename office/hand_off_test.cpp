#include "office/hand_off.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::OfficeFolder;

TEST(HandOff, HoldsTheNameAloneAndIsTakenOnce) {
    OfficeFolder office;
    ASSERT_TRUE(writeHandOff("RNOTE012.LTR", kDefaults));
    EXPECT_EQ(office.read("WHATLTR.FLE"), "RNOTE012.LTR\r\n");
    EXPECT_EQ(takeHandOff(kDefaults), "RNOTE012.LTR");
    EXPECT_FALSE(office.exists("WHATLTR.FLE"));
    EXPECT_EQ(takeHandOff(kDefaults), std::nullopt);
}

TEST(HandOff, RemovingWhenThereIsNoneDoesNothing) {
    OfficeFolder office;
    ASSERT_TRUE(writeHandOff("A.LTR", kDefaults));
    removeHandOff(kDefaults);
    EXPECT_FALSE(office.exists("WHATLTR.FLE"));
    removeHandOff(kDefaults);
    EXPECT_FALSE(office.exists("WHATLTR.FLE"));
}

TEST(HandOff, AnEmptyFileNamesNothingAndStays) {
    OfficeFolder office;
    office.write("WHATLTR.FLE", "");
    EXPECT_EQ(takeHandOff(kDefaults), std::nullopt);
    EXPECT_TRUE(office.exists("WHATLTR.FLE"));
}

TEST(HandOff, OneThatCannotBeWrittenSaysSo) {
    OfficeFolder office;
    std::filesystem::create_directory(office.path() / "WHATLTR.FLE");
    EXPECT_FALSE(writeHandOff("A.LTR", kDefaults));
    EXPECT_EQ(takeHandOff(kDefaults), std::nullopt);
}

}  // namespace
}  // namespace meridock
