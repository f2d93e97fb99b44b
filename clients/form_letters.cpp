#include "clients/form_letters.h"

#include <algorithm>
#include <vector>

#include "clients/message_line.h"
#include "clients/name_lines.h"
#include "clients/letter_file_prompt.h"
#include "office/main_state.h"
#include "services/printing/printer.h"
#include "services/services.h"
#include "services/files/text_file.h"

namespace meridock {

namespace {

// Configuration lines read.
constexpr size_t kPausingLine = 3;
constexpr size_t kStartLine = 5;
constexpr size_t kLeftMarginLine = 6;
constexpr size_t kSalutationLine = 7;
constexpr size_t kSincereWordLine = 8;
constexpr size_t kSincerely5Line = 13;

constexpr size_t kPrintLength = 80;
constexpr int kLastLineOfSheet = 50;
constexpr size_t kDateLength = 25;

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};

constexpr std::string_view kFilePrompt =
    "        Key the name of the letter file.    Choose from the list above.";
constexpr std::string_view kInvalidFile = "Filename wasn't valid. Hit ENTER to try again.";
constexpr std::string_view kLetterFileGone =
    "The letter file can no longer be read. Hit ENTER now!";
constexpr std::string_view kDatePrompt = "Alter or keep the above letter date. Hit ENTER when ready.";
constexpr std::string_view kPrintingFor = "Printing letter for:";
constexpr std::string_view kHaltNotice = "Any any key to halt printing letters.";
constexpr std::string_view kHaltQuestion = "Hit ENTER to continue or ESC to Quit Letters.";
constexpr std::string_view kNextSheet = "Put in next sheet of paper and hit ENTER";
constexpr std::string_view kReadyForNext = "Ready to print next letter.";
constexpr std::string_view kNextFor = "Next ltr prints for:";
constexpr std::string_view kProceed = "Hit ENTER to proceed, ESC to quit.";
constexpr std::string_view kContinued = "(Continued)";

constexpr TextStyle kWhiteOnBlack = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kYellowOnBlack = brightStyle(colour::kYellow, colour::kBlack);
constexpr TextStyle kWhiteOnBlue = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kWhiteOnGreen = brightStyle(colour::kWhite, colour::kGreen);

// A two-digit value of the configuration: its leading digits ("0 " is zero,
// "6 " six); anything else counts as zero.
int twoDigits(std::string_view value) {
    int number = 0;
    for (char c : value.substr(0, 2)) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
    }
    return number;
}

// What a letter run takes from the configuration, once per run.
struct LetterSettings {
    int startLines;  // advanced before the date line and before "(Continued)"
    int leftMargin;  // column of every letter line when 2 or more
    bool pausing;
    std::string salutation;
    // SINCERE WORD and SINCERELY 1 to 5 up to the last one that is not blank.
    std::vector<std::string> closing;

    explicit LetterSettings(const MainState& state)
        : startLines(twoDigits(state.config.value(kStartLine))),
          leftMargin(twoDigits(state.config.value(kLeftMarginLine))),
          pausing(state.config.value(kPausingLine)[0] == 'Y' ||
                  state.config.value(kPausingLine)[0] == 'y'),
          salutation(state.config.value(kSalutationLine)) {
        size_t last = kSincerely5Line;
        while (last >= kSincereWordLine && isBlank(state.config.value(last))) --last;
        for (size_t n = kSincereWordLine; n <= last; ++n)
            closing.emplace_back(state.config.value(n));
    }
};

// Each letter line, counted on its sheet; a line that would pass line 50
// goes to a new sheet after "(Continued)".
class LetterPrinter {
public:
    LetterPrinter(Printer& printer, Screen& screen, const LetterSettings& settings)
        : printer_(printer), screen_(screen), settings_(settings) {}

    void startLetter() { linesOnSheet_ = 0; }

    void print(std::string_view text, int advance) {
        linesOnSheet_ += advance;
        if (linesOnSheet_ > kLastLineOfSheet) {
            newSheet();
            linesOnSheet_ += advance;
        }
        write(text, advance);
    }

    void ejectSheet() { keep(printer_.writeNewPage({})); }

    // False once a line could not be printed: the run stops there.
    bool printing() const { return printing_; }

  private:
    void newSheet() {
        if (settings_.pausing) {
            screen_.clearScreen();
            screen_.display({8, 17}, kNextSheet, kWhiteOnBlack);
            waitForEndingKey(screen_).isEsc();  // either answer goes on
        }
        keep(printer_.writeNewPage({}));
        linesOnSheet_ = 0;
        if (settings_.startLines != 0) {
            keep(printer_.writeAdvancing(settings_.startLines, {}));
            linesOnSheet_ += settings_.startLines;
        }
        keep(printer_.writeAdvancing(1, kContinued));
        keep(printer_.writeAdvancing(2, {}));
        linesOnSheet_ += 3;
    }

    // The line with the left margin: its first character at that column,
    // what would pass column 80 on column 80 (the last one wins).
    void write(std::string_view text, int advance) {
        std::string line = padRight(text, kPrintLength);
        if (settings_.leftMargin >= 2 && !isBlank(line)) {
            std::string shifted(kPrintLength, ' ');
            size_t column = size_t(settings_.leftMargin) - 1;
            for (char c : line) shifted[std::min(column++, kPrintLength - 1)] = c;
            line = std::move(shifted);
        }
        keep(printer_.writeAdvancing(advance, line));
    }

    void keep(FileStatus written) { printing_ = printing_ && written.ok(); }

    Printer& printer_;
    bool printing_ = true;
    Screen& screen_;
    const LetterSettings& settings_;
    int linesOnSheet_ = 0;  // printer lines used on the sheet, advances included
};

// One letter: date, inside address, salutation, the letter file's lines,
// closing, and the sheet ejected.
void printLetter(LetterPrinter& out, const LetterSettings& settings, std::string_view date,
                 const ClientRecord& client, TextFile& letterFile) {
    out.startLetter();
    out.print(date, settings.startLines);
    out.print({}, 2);
    if (client.isCompany() && !isBlank(client.get(client::kContact)))
        out.print(client.get(client::kContact), 1);
    out.print(nameLine(client), 1);
    for (FieldSpan address : {client::kAddress1, client::kAddress2})
        if (!isBlank(client.get(address))) out.print(client.get(address), 1);
    out.print(cityLine(client), 1);
    out.print(salutationLine(settings.salutation, client), 3);
    out.print({}, 2);
    std::string line;
    while (letterFile.readNext(line).ok()) out.print(line, 1);
    for (size_t n = 0; n < settings.closing.size(); ++n)
        out.print(settings.closing[n], n < 2 ? 3 : 1);  // SINCERE WORD and SINCERELY 1: room above
    out.ejectSheet();
}

// The letter file named under the directory listing, opened; false when the
// user gave no name (ESC or blank).
bool chooseLetterFile(Services& services, TextFile& letterFile, std::string& name) {
    Screen& screen = services.screen;
    for (;;) {
        screen.clearScreen();
        services.programs.setCommandLine("TINTLIST");
        services.programs.runCommandLine();
        for (;;) {
            if (!askLetterFileName(screen, kFilePrompt, name)) return false;
            if (isSpecialFile(name)) {
                showSpecialFileRefusal(screen);
                waitForEndingKey(screen).isEsc();
                break;  // the listing again
            }
            if (letterFile.openInput(trimRight(name)).ok()) return true;
            screen.eraseLine({24, 1});
            screen.eraseLine({25, 1});
            screen.ringBell();
            screen.display({24, 16}, kInvalidFile, kWhiteOnBlack);
            waitForEndingKey(screen).isEsc();
        }
    }
}

// The date of the run, offered for change; the key that ends the input is
// not looked at.
std::string askLetterDate(Services& services) {
    Screen& screen = services.screen;
    std::string date = padRight(letterDateText(services.clock.systemDateFullYear()), kDateLength);
    screen.display({6, 11}, kDatePrompt, kYellowOnBlack);
    screen.display({4, 27}, date, kWhiteOnBlack);
    screen.accept({4, 27}, date, kWhiteOnBlack);
    return date;
}

// On ENTER lines 24 and 25 are cleared; the next letter shows its notice.
constexpr HaltQuestion kHalt = {{24, 17}, kHaltQuestion, kWhiteOnGreen, 24, 25, {}, {}, {}};

void showPrintingFor(Screen& screen, const ClientRecord& client) {
    screen.clearScreen();
    screen.display({3, 17}, kPrintingFor, kWhiteOnBlack);
    screen.display({3, 38}, client.get(client::kName), kYellowOnBlack);
    screen.display({24, 17}, kHaltNotice, kWhiteOnBlue);
}

// The pause between letters; false on ESC.
bool goOnToNextLetter(Screen& screen, RunFor who, const RunOrder& order) {
    screen.clearScreen();
    if (who == RunFor::Everyone) {
        screen.display({6, 17}, kReadyForNext, kWhiteOnBlack);
    } else {
        screen.display({6, 17}, kNextFor, kWhiteOnBlack);
        screen.display({6, 38}, order.upcomingTagName(), kYellowOnBlack);
    }
    screen.display({8, 17}, kProceed, kWhiteOnBlack);
    return !waitForEndingKey(screen).isEsc();
}

}  // namespace

void sendLetters(MainState& state, RunFor who) {
    Services& services = state.services;
    Screen& screen = services.screen;
    const LetterSettings settings(state);
    TextFile letterFile(services.settings, kPrintLength);
    std::string name;
    if (!chooseLetterFile(services, letterFile, name)) return;
    if (!printerReady(screen)) return;  // the letter file closes with it

    Printer printer(services.settings);
    if (!openPrintJob(screen, printer, "Meridock letters: " + std::string(trimRight(name)))) return;
    const std::string date = askLetterDate(services);
    LetterPrinter out(printer, screen, settings);
    RunOrder order(state, who);
    while (auto client = order.next()) {
        if (haltKeyPressed(screen) && !goOnAfterHalt(screen, kHalt)) break;
        showPrintingFor(screen, *client);
        if (!letterFile.isOpen() && !letterFile.openInput(trimRight(name)).ok()) {
            messageAndKey(screen, kLetterFileGone);  // no letter goes without its text
            break;
        }
        printLetter(out, settings, date, *client, letterFile);
        // Closed so that the next letter reads it from its first line; a file
        // that was only read loses nothing at close.
        static_cast<void>(letterFile.close());
        if (!out.printing()) break;
        if (who == RunFor::Tagged && !order.more()) break;
        if (settings.pausing && !goOnToNextLetter(screen, who, order)) break;
    }
    closePrintJob(screen, printer);
}

std::string letterDateText(std::string_view fullDate) {
    int month = twoDigits(fullDate.substr(4, 2));
    int day = twoDigits(fullDate.substr(6, 2));
    std::string text = month >= 1 && month <= 12 ? std::string(kMonths[month - 1]) : std::string();
    text += ' ' + std::to_string(day) + ", " + std::string(fullDate.substr(0, 4));
    return text;
}

std::string salutationLine(std::string_view salutation, const ClientRecord& client) {
    std::string_view name = client.get(client::kSalutationName);
    if (isBlank(name) && client.isCompany()) name = client.get(client::kContact);
    if (isBlank(name)) name = client.get(client::kName);
    std::string built = padRight(salutation, 25) + ' ' + padRight(name, 30);
    std::string line;
    for (size_t n = 0; n < built.size(); ++n)
        if (built[n] != ' ' || n == 0 || built[n - 1] != ' ') line += built[n];
    line = std::string(trimRight(line)) + ':';
    return padRight(line, 60);
}

}  // namespace meridock
