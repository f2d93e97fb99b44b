#include "office/hand_off.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "services/testing.h"

namespace meridock {
namespace {

using testing::OfficeFolder;

TEST(HandOff, HoldsTheNameAloneAndIsTakenOnce) {
    OfficeFolder office;
    ASSERT_TRUE(writeHandOff("RNOTE012.LTR"));
    EXPECT_EQ(office.read("WHATLTR.FLE"), "RNOTE012.LTR\r\n");
    EXPECT_EQ(takeHandOff(), "RNOTE012.LTR");
    EXPECT_FALSE(office.exists("WHATLTR.FLE"));
    EXPECT_EQ(takeHandOff(), std::nullopt);
}

TEST(HandOff, RemovingWhenThereIsNoneDoesNothing) {
    OfficeFolder office;
    ASSERT_TRUE(writeHandOff("A.LTR"));
    removeHandOff();
    EXPECT_FALSE(office.exists("WHATLTR.FLE"));
    removeHandOff();
    EXPECT_FALSE(office.exists("WHATLTR.FLE"));
}

TEST(HandOff, AnEmptyFileNamesNothingAndStays) {
    OfficeFolder office;
    office.write("WHATLTR.FLE", "");
    EXPECT_EQ(takeHandOff(), std::nullopt);
    EXPECT_TRUE(office.exists("WHATLTR.FLE"));
}

TEST(HandOff, OneThatCannotBeWrittenSaysSo) {
    OfficeFolder office;
    std::filesystem::create_directory(office.path() / "WHATLTR.FLE");
    EXPECT_FALSE(writeHandOff("A.LTR"));
    EXPECT_EQ(takeHandOff(), std::nullopt);
}

}  // namespace
}  // namespace meridock
