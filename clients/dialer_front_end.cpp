#include "clients/dialer_front_end.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "clients/message_line.h"
#include "office/client_record.h"
#include "office/configuration.h"
#include "office/data_files.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/services.h"

namespace meridock {

namespace {

constexpr TextStyle kWindowStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kQuestionStyle = brightStyle(colour::kWhite, colour::kBlue);

constexpr std::string_view kPhoneQuestion = "Key H for Home phone, M for More Phone";
constexpr Position kPhoneQuestionAt{25, 22};
constexpr std::string_view kPortQuestion = "Key COMM PORT # (1 thru 4 allowed)";
constexpr Position kPortQuestionAt{25, 8};
constexpr std::string_view kPortQuit = " Any other key quits dialer.";
constexpr Position kPortQuitAt{25, 42};

constexpr std::string_view kNoNumber = "This client has no phone number to dial.";

constexpr size_t kModemPortLine = 14;
constexpr size_t kValueColumn = 17;
constexpr size_t kValueLength = 25;

// The calling window: a double frame around 53 characters, lines 4 to 10 at
// column 13; the client's NAME and the digits go into the first two lines.
constexpr Position kWindowAt{4, 13};
constexpr size_t kWindowInside = 53;
constexpr std::array<std::string_view, 5> kWindowText = {
    "  You are calling..",
    "  Using phone #....",
    "",
    "  PICK UP phone when ringing starts and Hit SpaceBar.",
    "       Hit ANY other KEY to stop dialing process.    ",
};
constexpr Position kNameAt{5, 34};
constexpr Position kDigitsAt{6, 34};
// Where the dialer writes its line: below the window, at the start of a line.
constexpr Position kDialerLineAt{12, 1};

constexpr bool windowTextFits() {
    for (std::string_view text : kWindowText)
        if (text.size() > kWindowInside) return false;
    return true;
}
static_assert(windowTextFits());

constexpr size_t kDigitsLength = 13;
constexpr size_t kPhoneDigitsRead = 12;
constexpr size_t kLongDistanceDigits = 8;  // this many digits or more get a leading 1

bool isPortDigit(uint8_t c) { return c >= '1' && c <= '4'; }

// The telephone field to dial: a company's telephone; an individual's only
// phone, or the one the user picks when there are two.
std::string_view choosePhone(Screen& screen, const ClientRecord& client) {
    std::string_view home = client.get(client::kHomePhone);
    std::string_view work = client.get(client::kWorkPhone);
    if (client.isCompany()) return work;
    if (isBlank(work)) return home;
    if (isBlank(home)) return work;
    screen.display(kPhoneQuestionAt, kPhoneQuestion, kQuestionStyle);
    for (;;) {
        PcKey key = readParkedKey(screen);
        if (key.extended()) continue;
        if (key.code == 'H' || key.code == 'h') return home;
        if (key.code == 'M' || key.code == 'm') return work;
    }
}

// The MODEM PORT of the configuration, or the port the user keys (then kept
// in the configuration file); none when the user gives up.
std::optional<char> choosePort(MainState& state) {
    char configured = state.config.value(kModemPortLine).front();
    if (isPortDigit(configured)) return configured;

    Screen& screen = state.services.screen;
    screen.display(kPortQuestionAt, kPortQuestion, kQuestionStyle);
    screen.display(kPortQuitAt, kPortQuit, kQuestionStyle);
    PcKey key = readParkedKey(screen);
    if (key.extended() || !isPortDigit(key.code)) {
        screen.display(Position{25, 1}, std::string(kScreenColumns, ' '), kWindowStyle);
        return std::nullopt;
    }
    char port = static_cast<char>(key.code);
    state.config.lines[kModemPortLine - 1].replace(
        kValueColumn - 1, kValueLength, padRight(std::string_view(&port, 1), kValueLength));
    writeConfigFile(state.services.screen, state.config, state.services.settings);
    return port;
}

// The digits to dial from a 12-character telephone field: a leading 1 dropped,
// everything but the digits left out, a 1 put in front of 8 digits or more.
std::string dialDigits(std::string_view phone) {
    std::string_view from = phone;
    if (!from.empty() && from.front() == '1') from.remove_prefix(1);
    from = from.substr(0, kPhoneDigitsRead);
    std::string digits;
    for (char c : from)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() >= kLongDistanceDigits) digits.insert(0, "1");
    return padRight(digits, kDigitsLength);
}

void drawCallingWindow(Screen& screen, std::string_view name, std::string_view digits) {
    screen.clearScreen();
    const std::string doubleLine(kWindowInside, '\xCD');
    Position at = kWindowAt;
    screen.display(at, "\xC9" + doubleLine + "\xBB", kWindowStyle);
    for (std::string_view text : kWindowText) {
        ++at.line;
        screen.display(at, "\xBA" + padRight(text, kWindowInside) + "\xBA", kWindowStyle);
    }
    ++at.line;
    screen.display(at, "\xC8" + doubleLine + "\xBC", kWindowStyle);
    screen.display(kNameAt, name, kWindowStyle);
    screen.display(kDigitsAt, digits, kWindowStyle);
}

}  // namespace

void dialClient(MainState& state, const ClientRecord& client) {
    Screen& screen = state.services.screen;
    Programs& programs = state.services.programs;

    std::string digits = dialDigits(choosePhone(screen, client));
    // A modem given no digits would only pick up the line.
    if (isBlank(digits)) {
        messageAndKey(screen, kNoNumber);
        return;
    }
    std::optional<char> port = choosePort(state);
    if (!port) return;

    state.files.close();
    drawCallingWindow(screen, client.get(client::kName), digits);
    screen.display(Position{25, 80}, " ", kInvisibleStyle);
    screen.setCursor(kDialerLineAt);
    programs.setCommandLine(std::string("TELRIG ") + *port + ' ' + digits);
    programs.runCommandLine();
    state.files.reopen();
}

}  // namespace meridock
