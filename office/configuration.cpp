#include "office/configuration.h"

#include <string>
#include <string_view>

#include "services/base/fixed_text.h"
#include "services/base/office_file_names.h"
#include "services/files/text_file.h"
#include "services/screen/form.h"
#include "services/screen/key_wait.h"
#include "services/screen/screen.h"

namespace meridock {

namespace {

constexpr char kBar = '\xB3';  // the single vertical line between the columns
constexpr size_t kLabelLength = 15, kValueLength = 25, kHelpLength = 38;
constexpr size_t kValueColumn = 17;

struct DefaultLine {
    std::string_view label, value, help;
};

constexpr DefaultLine kDefaults[kConfigLines] = {
    {"PRINTER........", "D", "D=dot matrix   L=laser"},
    {"LABELS.........", "1", "1=one across  2=two acr.  3=three acr."},
    {"PAUSING........", "Y", "Y=pause between letters  N= nopause"},
    {"-LETTER FORMAT-", "", ""},
    {"LETTER START LN", "06", "Line to start on paper. Use 2 digits."},
    {"LETTER LEFT MAR", "05", "Beginning margin. Use 2 digits."},
    {"SALUTATION.....", "Dear", "First word on salutation line"},
    {"SINCERE WORD...", "Best Wishes,", "Closing Word at end of letter."},
    {"SINCERELY 1....", "Jan Wexby", "Up to 5 closing lines on letter"},
    {"SINCERELY 2....", "President", "   for sincerely information"},
    {"SINCERELY 3....", "", ""},
    {"SINCERELY 4....", "", ""},
    {"SINCERELY 5....", "", ""},
    {"MODEM PORT 1-4 ", "", "Modem port #. Leave blank if none."},
};

constexpr bool defaultsFit() {
    for (const DefaultLine& d : kDefaults)
        if (d.label.size() != kLabelLength || d.value.size() > kValueLength ||
            d.help.size() > kHelpLength)
            return false;
    return true;
}
static_assert(defaultsFit());

constexpr TextStyle kLinesStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kHintStyle = style(colour::kBlue, colour::kCyan);
constexpr TextStyle kFailureStyle = brightStyle(colour::kWhite, colour::kRed);

constexpr std::string_view kHint = "Make your changes and hit ESC when finished.";
constexpr std::string_view kWriteFailed =
    "MERIDOCK.CFG could not be saved; changes kept. Hit ENTER";
static_assert(kWriteFailed.size() <= 60);

// The form: one 25-character field at column 17 of screen lines 2 to 15.
Form configurationForm() {
    Form form;
    form.entries.push_back(entry::at(2, kValueColumn));
    for (size_t n = 0; n < kConfigLines; ++n) {
        if (n > 0) form.entries.push_back(entry::down(1, kValueColumn));
        form.entries.push_back(entry::edit(kValueLength, kLinesStyle));
    }
    return form;
}

std::string valuesOf(const ConfigLines& lines) {
    std::string record;
    for (const std::string& line : lines) record += line.substr(kValueColumn - 1, kValueLength);
    return record;
}

void storeValues(ConfigLines& lines, std::string_view record) {
    for (size_t n = 0; n < kConfigLines; ++n)
        lines[n].replace(kValueColumn - 1, kValueLength,
                         record.substr(n * kValueLength, kValueLength));
}

}  // namespace

ConfigLines defaultConfigLines() {
    ConfigLines lines;
    for (size_t n = 0; n < kConfigLines; ++n) {
        const DefaultLine& d = kDefaults[n];
        lines[n] = std::string(d.label) + kBar + padRight(d.value, kValueLength) + kBar +
                   padRight(d.help, kHelpLength);
    }
    return lines;
}

bool loadConfigFile(Configuration& config, const Settings& settings) {
    TextFile file(settings, kConfigLineLength);
    if (!file.openInput(kConfigurationFileName).ok()) return false;
    std::string line;
    for (size_t n = 0; n < kConfigLines && file.readNext(line).ok(); ++n) config.lines[n] = line;
    return true;
}

void writeConfigFile(Screen& screen, const Configuration& config, const Settings& settings) {
    TextFile file(settings, kConfigLineLength);
    bool written = file.openOutput(kConfigurationFileName).ok();
    for (size_t n = 0; written && n < kConfigLines; ++n) written = file.write(config.lines[n]).ok();
    if (file.isOpen()) written = file.close().ok() && written;
    if (written) return;
    screen.display(Position{25, 18}, padRight(kWriteFailed, 60), kFailureStyle);
    waitForEndingKey(screen);
}

void runConfigurationScreen(Screen& screen, Configuration& config, const Settings& settings) {
    screen.clearScreen();
    std::string picture;
    for (const std::string& line : config.lines) picture += line;
    screen.display(Position{2, 1}, picture, kLinesStyle);
    screen.display(Position{18, 19}, kHint, kHintStyle);

    const Form form = configurationForm();
    std::string record = valuesOf(config.lines);
    do {
        screen.showForm(form, record);
        screen.acceptForm(form, record);
        storeValues(config.lines, record);
    } while (!screen.keyStatus().isEsc());
    writeConfigFile(screen, config, settings);
}

}  // namespace meridock
