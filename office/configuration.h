#pragma once
#include <array>
#include <string>
#include <string_view>

namespace meridock {

class Settings;

class Screen;

constexpr size_t kConfigLines = 14;
constexpr size_t kConfigLineLength = 80;
using ConfigLines = std::array<std::string, kConfigLines>;

// The 14 default configuration lines (label, value at columns 17-41, help).
ConfigLines defaultConfigLines();

// The configuration of the run: 14 lines of 80 characters, the defaults until
// "MERIDOCK.CFG" is read.
struct Configuration {
    ConfigLines lines = defaultConfigLines();

    // The value (columns 17-41) of line n (1-14).
    std::string_view value(size_t n) const { return std::string_view(lines[n - 1]).substr(16, 25); }
};

// Reads up to 14 lines of "MERIDOCK.CFG": line k replaces configuration line
// k entirely, lines missing from the file keep what they hold, lines after
// the 14th are not read. False when the file cannot be opened (a first run);
// the lines are then untouched.
bool loadConfigFile(Configuration& config, const Settings& settings);

// Writes the 14 lines to "MERIDOCK.CFG" (replacing it). A write that fails is
// reported on line 25 and waits for a key; the lines in memory stay as they
// are, so the values still serve for the rest of the run.
void writeConfigFile(Screen& screen, const Configuration& config, const Settings& settings);

// The configuration screen: the 14 lines and a form over their values. ENTER
// shows the form again with the values as typed; ESC writes the file and
// returns. Every typed value is stored as it stands.
void runConfigurationScreen(Screen& screen, Configuration& config, const Settings& settings);

}  // namespace meridock
