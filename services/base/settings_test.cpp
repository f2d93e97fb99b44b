#include "services/base/settings.h"

#include <gtest/gtest.h>

#include "services/base/clock.h"
#include "services/testing.h"

namespace meridock {
namespace {

TEST(SettingsTest, LinesOfNameAndValue) {
    Settings s = Settings::parse(
        "PRINTER=command:lp -d office\n"
        "  com2 = /dev/ttyUSB0 \r\n"
        "no equals sign here\n"
        "=no name\n"
        "# PRINTER=commented\n"
        "C=/srv/letters\n"
        "printchars=UTF-8\n"
        "PRINTCHARS=CP437\n");
    EXPECT_EQ(s.get("printer"), "command:lp -d office");
    EXPECT_EQ(s.serialDevice(2), "/dev/ttyUSB0");
    EXPECT_EQ(s.serialDevice(1), "/dev/ttyS0");
    EXPECT_EQ(s.driveDirectory('c'), "/srv/letters");
    EXPECT_EQ(s.driveDirectory('D'), ".");
    EXPECT_EQ(s.get("PRINTCHARS", "x"), "CP437");  // the last line wins
    EXPECT_EQ(s.get("MONOCHROME"), std::nullopt);
    EXPECT_EQ(s.get("MONOCHROME", "0"), "0");
}

TEST(SettingsTest, AMissingFileGivesEveryDefault) {
    testing::OfficeFolder office;
    Settings s = Settings::load(office.path());
    EXPECT_EQ(s.get("PRINTER"), std::nullopt);
    EXPECT_EQ(s.serialDevice(4), "/dev/ttyS3");
}

TEST(SettingsTest, TheFileNameIsMatchedWithoutCase) {
    testing::OfficeFolder office;
    office.write("ScrnCtrl", "MONOCHROME=1\n\xff\xfe garbage\n");
    EXPECT_EQ(Settings::load(office.path()).get("MONOCHROME"), "1");
}

TEST(ClockTest, SystemDateIsSixDigits) {
    Clock clock;
    clock.setFixed(2026, 3, 9);
    EXPECT_EQ(clock.systemDate(), "260309");
    clock.setFixed(1999, 12, 31);
    EXPECT_EQ(clock.systemDate(), "991231");
    clock.setReal();
    EXPECT_EQ(clock.systemDate().size(), 6u);
}

}  // namespace
}  // namespace meridock
