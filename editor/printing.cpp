#include "editor/printing.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor_screen.h"
#include "editor/screen_cells.h"
#include "services/base/fixed_text.h"
#include "services/screen/keys.h"

namespace meridock::qe {

namespace {

constexpr int kBoxLine = 3;
constexpr int kBoxColumn = 14;
constexpr TextStyle kBoxStyle = brightStyle(colour::kWhite, colour::kRed);
constexpr TextStyle kTypedStyle = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kKeyWordStyle = brightStyle(colour::kYellow, colour::kBlue);

constexpr std::array<std::string_view, 13> kSettingsBox{
    "\xD6\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB7",
    "\xBA                 PRINTER SETTINGS                   \xBA",
    "\xBA                 ~~~~~~~~~~~~~~~~                   \xBA",
    "\xBA                                                    \xBA",
    "\xBA Lines per page..................................54 \xBA",
    "\xBA Number of lines to skip before starting print...00 \xBA",
    "\xBA Left hand print margin columns..................05 \xBA",
    "\xBA                                                    \xBA",
    "\xBA             Change any needed settings.            \xBA",
    "\xBA         Hit ENTER to move between settings.        \xBA",
    "\xBA           Hit F10 when printer is ready.           \xBA",
    "\xBA             Hit ESC to ignore printing.            \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};
constexpr bool allRowsAre(size_t width) {
    for (std::string_view row : kSettingsBox)
        if (row.size() != width) return false;
    return true;
}
static_assert(allRowsAre(54));

struct KeyWord {
    int line;
    int column;
    std::string_view text;
};
constexpr std::array<KeyWord, 3> kKeyWords{{{12, 28, "ENTER"}, {13, 30, "F10"}, {14, 32, "ESC"}}};

// The two digits of each setting on screen lines 7-9.
constexpr int kFirstSettingLine = 7;
constexpr int kSettings = 3;
constexpr int kDigitColumn = 64;

constexpr int kMessageLine = 17;
constexpr int kMessageColumn = 3;
constexpr TextStyle kMessageStyle = brightStyle(colour::kYellow, colour::kBlack);
constexpr std::string_view kBadSettings =
    "Two digits each, a margin of 00-79, more lines per page than lines to skip.";
constexpr std::string_view kNotPrinted =
    "THE PRINTER DID NOT TAKE THE LETTER.....HIT ENTER TO GO BACK TO THE LETTER";
constexpr std::string_view kKeptIn = "The whole letter is kept in ";
constexpr size_t kNoteLength = 78;

void showSettingsBox(Screen& screen) {
    screen.clearScreen();
    for (size_t row = 0; row < kSettingsBox.size(); ++row)
        paint(screen, kBoxLine + static_cast<int>(row), kBoxColumn, kSettingsBox[row],
              kBoxStyle);
    for (const KeyWord& word : kKeyWords)
        paintAttribute(screen, word.line, word.column, static_cast<int>(word.text.size()),
                       kKeyWordStyle);
}

std::optional<int> twoDigits(std::string_view text) {
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return std::nullopt;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// The settings as they stand on the screen, when they make sense.
std::optional<PrintSettings> readSettings(const Screen& screen) {
    std::array<std::optional<int>, kSettings> values;
    for (int n = 0; n < kSettings; ++n)
        values[n] = twoDigits(readCharacters(screen, kFirstSettingLine + n, kDigitColumn, 2));
    if (!values[0] || !values[1] || !values[2]) return std::nullopt;
    PrintSettings settings{*values[0], *values[1], *values[2]};
    if (settings.leftMargin >= TextBuffer::kWidth || settings.linesPerPage <= settings.skipLines)
        return std::nullopt;
    return settings;
}

// The editing loop on the screen cells; the settings at F10, nothing at ESC.
std::optional<PrintSettings> askForSettings(Screen& screen) {
    int line = kFirstSettingLine;
    int column = kDigitColumn;
    for (;;) {
        screen.setCursor({line, column});
        PcKey pressed = screen.readPcKey();
        if (pressed == key::plain(key::kEsc)) return std::nullopt;
        if (pressed == key::plain(key::kEnter)) {
            line = line == kFirstSettingLine + kSettings - 1 ? kFirstSettingLine : line + 1;
            column = kDigitColumn;
        } else if (!pressed.extended()) {
            paint(screen, line, column, std::string(1, static_cast<char>(pressed.code)),
                  kTypedStyle);
            column = kDigitColumn + 1;
        } else if (pressed.scan == key::kRight) {
            column = kDigitColumn + 1;
        } else if (pressed.scan == key::kLeft) {
            column = kDigitColumn;
        } else if (pressed == key::function(10)) {
            if (std::optional<PrintSettings> settings = readSettings(screen)) return settings;
            paint(screen, kMessageLine, kMessageColumn, kBadSettings, kMessageStyle);
        }
    }
}

std::string printLine(std::string_view textLine, int leftMargin) {
    std::string line(TextBuffer::kWidth, ' ');
    line.replace(leftMargin, TextBuffer::kWidth - leftMargin,
                 textLine.substr(0, TextBuffer::kWidth - leftMargin));
    return line;
}

}  // namespace

FileStatus printText(const TextBuffer& text, const PrintSettings& settings, Printer& printer) {
    FileStatus first = status::kSuccess;
    auto keep = [&first](FileStatus status) {
        if (first.ok() && !status.ok()) first = status;
    };
    int onPage = 0;
    auto startPage = [&] {
        for (int n = 0; n < settings.skipLines; ++n) keep(printer.writeAdvancing(1, ""));
        onPage = settings.skipLines;
    };
    startPage();
    for (int k = 1, last = text.lastNonBlankLine(); k <= last; ++k) {
        if (++onPage > settings.linesPerPage) {
            keep(printer.writeNewPage(""));
            startPage();
            ++onPage;
        }
        keep(printer.writeAdvancing(1, printLine(text.line(k), settings.leftMargin)));
    }
    keep(printer.writeNewPage(""));
    return first;
}

void printCommand(Editor& editor) {
    CursorPosition cursor = editor.cursor;
    storeWindow(editor);
    showSettingsBox(editor.screen);
    std::optional<PrintSettings> settings = askForSettings(editor.screen);
    if (settings && editor.text.lastNonBlankLine() > 0) {
        Printer printer(editor.settings);
        FileStatus printed = printer.openOutput("Meridock letter: " + std::string(trimRight(editor.letterName)));
        if (printed.ok()) {
            printed = printText(editor.text, *settings, printer);
            FileStatus closed = printer.close();
            if (printed.ok()) printed = closed;
        }
        if (!printed.ok()) {
            editor.screen.eraseLine(Position{kMessageLine, 1});
            paint(editor.screen, kMessageLine, kMessageColumn, kNotPrinted, kMessageStyle);
            // Below it: why, and where the whole letter is kept.
            paint(editor.screen, kMessageLine + 1, kMessageColumn, printer.lastProblem().substr(0, kNoteLength),
                  kMessageStyle);
            if (!printer.lastKeptJob().empty())
                paint(editor.screen, kMessageLine + 2, kMessageColumn,
                      (std::string(kKeptIn) + printer.lastKeptJob() + ".").substr(0, kNoteLength), kMessageStyle);
            editor.screen.readPcKey();
        }
    }
    editor.cursor = cursor;
    editor.screen.clearScreen();
    fullRedraw(editor);
}

}  // namespace meridock::qe
