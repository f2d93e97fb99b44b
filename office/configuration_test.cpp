#include "office/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "services/base/fixed_text.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::OfficeFolder;
using testing::ScriptedServices;

TEST(DefaultConfiguration, FourteenLinesInTheColumnLayout) {
    const ConfigLines lines = defaultConfigLines();
    // clang-format off
    const char* expected[kConfigLines] = {
        "PRINTER........\xB3" "D                        \xB3" "D=dot matrix   L=laser",
        "LABELS.........\xB3" "1                        \xB3" "1=one across  2=two acr.  3=three acr.",
        "PAUSING........\xB3" "Y                        \xB3" "Y=pause between letters  N= nopause",
        "-LETTER FORMAT-\xB3" "                         \xB3",
        "LETTER START LN\xB3" "06                       \xB3" "Line to start on paper. Use 2 digits.",
        "LETTER LEFT MAR\xB3" "05                       \xB3" "Beginning margin. Use 2 digits.",
        "SALUTATION.....\xB3" "Dear                     \xB3" "First word on salutation line",
        "SINCERE WORD...\xB3" "Best Wishes,             \xB3" "Closing Word at end of letter.",
        "SINCERELY 1....\xB3" "Jan Wexby                \xB3" "Up to 5 closing lines on letter",
        "SINCERELY 2....\xB3" "President                \xB3" "   for sincerely information",
        "SINCERELY 3....\xB3" "                         \xB3",
        "SINCERELY 4....\xB3" "                         \xB3",
        "SINCERELY 5....\xB3" "                         \xB3",
        "MODEM PORT 1-4 \xB3" "                         \xB3" "Modem port #. Leave blank if none.",
    };
    // clang-format on
    for (size_t n = 0; n < kConfigLines; ++n) {
        EXPECT_EQ(lines[n].size(), kConfigLineLength) << n + 1;
        EXPECT_EQ(lines[n], padRight(expected[n], kConfigLineLength)) << n + 1;
    }
}

struct ConfigScreen : ::testing::Test {
    OfficeFolder office;
    ScriptedServices s;
    Configuration config;

    void run(std::string_view keys) {
        s.backend.type(keys);
        try {
            runConfigurationScreen(s.screen, config, kDefaults);
        } catch (const KeysExhausted&) {
        }
    }
};

TEST_F(ConfigScreen, ShowsTheLinesTheHintAndTheForm) {
    config.lines[8].replace(0, 15, "CLOSING NAME...");  // another label on line 9
    run("");
    for (size_t n = 0; n < kConfigLines; ++n) EXPECT_EQ(s.line(n + 2), config.lines[n]) << n + 1;
    EXPECT_EQ(s.line(18).substr(18, 44), "Make your changes and hit ESC when finished.");
    EXPECT_EQ(s.attribute(18, 19), 0x31);  // blue on cyan
    EXPECT_EQ(s.attribute(2, 1), 0x0F);
    EXPECT_EQ(s.attribute(15, 17), 0x0F);
    EXPECT_EQ(s.screen.model().cursor, (Position{2, 17}));
}

// ENTER does not save: the form comes back with the typed values; ESC saves
// them exactly as typed.
TEST_F(ConfigScreen, EnterShowsTheFormAgainEscSaves) {
    run("l<Down>4<Enter>");
    EXPECT_FALSE(office.exists("MERIDOCK.CFG"));
    EXPECT_EQ(s.line(2).substr(16, 2), "l ");
    EXPECT_EQ(s.line(3).substr(16, 2), "4 ");
    EXPECT_EQ(s.screen.model().cursor.line, 2);  // back on the first field
    EXPECT_EQ(config.value(1), padRight("l", 25));

    run("<Esc>");
    EXPECT_EQ(office.read("MERIDOCK.CFG").substr(0, 19), "PRINTER........\u2502l");
    EXPECT_EQ(config.value(2), padRight("4", 25));
}

TEST_F(ConfigScreen, EscWritesTheWholeFile) {
    run("<Tab><Tab><Tab><Tab><Tab><Tab>Yours truly,<Esc>");
    ConfigLines expected = defaultConfigLines();
    expected[6].replace(16, 25, padRight("Yours truly,", 25));
    EXPECT_EQ(config.lines, expected);
    Configuration reloaded;
    reloaded.lines.fill(std::string(80, '-'));
    ASSERT_TRUE(loadConfigFile(reloaded, kDefaults));
    EXPECT_EQ(reloaded.lines, expected);
}

// A configuration file that cannot be written is reported; the values stay.
TEST_F(ConfigScreen, FailedWriteIsReportedAndValuesStay) {
    std::filesystem::create_directory(office.path() / "MERIDOCK.CFG");
    run("L<Esc>");
    EXPECT_NE(s.line(25).find("MERIDOCK.CFG could not be saved"), std::string::npos) << s.dump();
    EXPECT_EQ(s.line(25).substr(0, 17), std::string(17, ' '));
    EXPECT_EQ(s.attribute(25, 18), 0x4F);
    EXPECT_EQ(config.value(1), padRight("L", 25));

    s.backend.type("<Enter>");
    EXPECT_NO_THROW(
        writeConfigFile(s.screen, config, kDefaults));  // the message waits for a key, then returns
}

TEST(ConfigurationFile, MissingFileIsAFirstRun) {
    OfficeFolder office;
    Configuration config;
    EXPECT_FALSE(loadConfigFile(config, kDefaults));
    EXPECT_EQ(config.lines, defaultConfigLines());
}

TEST(ConfigurationFile, ShortLinesAreFilledAndLabelsReplaced) {
    OfficeFolder office;
    office.write("MERIDOCK.CFG",
                 "PRINTER\r\nLABELS.........\xE2\x94\x82"
                 "3\r\n");
    Configuration config;
    ASSERT_TRUE(loadConfigFile(config, kDefaults));
    EXPECT_EQ(config.lines[0], padRight("PRINTER", 80));
    EXPECT_EQ(config.value(1), std::string(25, ' '));
    EXPECT_EQ(config.value(2), padRight("3", 25));
    EXPECT_EQ(config.lines[2], defaultConfigLines()[2]);
}

}  // namespace
}  // namespace meridock
