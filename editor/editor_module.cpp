#include "editor/editor_module.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/colour_file.h"
#include "editor/editor.h"
#include "editor/editor_screen.h"
#include "editor/help_screen.h"
#include "editor/key_loop.h"
#include "editor/letter_file.h"
#include "editor/line_commands.h"
#include "editor/rescue.h"
#include "editor/screen_cells.h"
#include "services/base/cp437.h"
#include "office/hand_off.h"
#include "services/base/fixed_text.h"
#include "services/programs/programs.h"
#include "services/screen/key_wait.h"

namespace meridock {

namespace {

using namespace qe;

constexpr std::array<std::string_view, 6> kLoadErrorLines{
    "QE only allows files of up to 308 lines. Any file that",
    "has more lines than 308 cannot be used with QE.",
    "      also;",
    "Lines cannot exceed 80 charactees in length.",
    "",
    "Your problem is as follows:",
};
constexpr TextStyle kLoadErrorStyle = brightStyle(colour::kYellow, colour::kBlack);
constexpr int kProblemLine = 8;
constexpr TextStyle kProblemStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr std::string_view kTooWide = "Encountered a line wider than 80 characters.";
constexpr std::string_view kTooLong = "More than 308 lines in the file.";
constexpr int kGoBackLine = 10;
constexpr std::string_view kGoBack = "The file was left as it is. Hit any key to go back.";

// The caller repaints its own screen at once, so the error waits for a key:
// otherwise it would vanish before anyone could read it.
void showLoadError(Screen& screen, LoadResult result) {
    screen.clearScreen();
    for (size_t n = 0; n < kLoadErrorLines.size(); ++n)
        paint(screen, static_cast<int>(n) + 1, 1, kLoadErrorLines[n], kLoadErrorStyle);
    paint(screen, kProblemLine, 1, result == LoadResult::TooWide ? kTooWide : kTooLong,
          kProblemStyle);
    paint(screen, kGoBackLine, 1, kGoBack, kLoadErrorStyle);
    readParkedKey(screen);
}

constexpr int kOfferNameLine = 1;
constexpr std::string_view kOfferLines[] = {
    "It was kept when the editor was stopped before the letter was saved.",
    "",
    "Y = edit the rescued text     N = edit the letter as it was saved",
    "    (N leaves the rescued copy where it is)",
};

// A rescued copy of the letter is offered before the letter is shown; ESC
// and N leave it where it is. True when it is taken up.
bool offerRescue(Screen& screen, std::string_view rescueName) {
    screen.clearScreen();
    paint(screen, kOfferNameLine, 1,
          "A rescued copy of this letter is there: " + std::string(rescueName),
          kLoadErrorStyle);
    int line = kOfferNameLine + 1;
    for (std::string_view text : kOfferLines) paint(screen, line++, 1, text, kProblemStyle);
    for (;;) {
        PcKey key = readParkedKey(screen);
        if (key.extended()) continue;
        if (key.code == 'Y' || key.code == 'y') return true;
        if (key.code == 'N' || key.code == 'n' || key.code == key::kEsc) return false;
    }
}

// The session is ending (SessionEnded) with the text changed since it was
// loaded: it is kept in a rescued copy and the agent is told where, on the
// terminal once it is restored.
void rescueText(Editor& editor, SessionEnded& ending) {
    if (editor.windowHoldsText) storeWindow(editor);
    if (editor.text == editor.loadedText) return;
    const std::string letter(trimRight(editor.letterName));
    std::optional<std::filesystem::path> kept =
        writeRescue(editor.letterName, editor.text, editor.rescueTaken, editor.settings);
    ending.farewell = kept ? "meridock: the letter " + cp437ToUtf8(letter) +
                                 " was not saved; its text is kept in " + kept->string()
                           : "meridock: the letter " + cp437ToUtf8(letter) +
                                 " was not saved, and its text could not be kept beside it";
}

// The letter editor "QE". Each call starts from the initial state: margin 80,
// word wrap on, insert mode off; only the colour number comes from the last
// call, through C:\QE.CFG.
class LetterEditor : public Module {
public:
    int run(Services& services) override {
        Editor editor(services);
        services.screen.clearScreen();
        editor.dateText = buildDateText(services.clock.systemDateFullYear());
        readColourFile(editor);
        std::optional<std::string> name = takeHandOff(services.settings);
        if (!name) return 0;
        editor.letterName = padRight(*name, kNameLength);
        LoadResult loaded = loadLetter(editor.letterName, editor.text, editor.settings);
        editor.newLetter = loaded == LoadResult::NotOpened;
        editor.titleLine = buildTitleLine(editor.letterName);
        if (loaded == LoadResult::TooWide || loaded == LoadResult::TooLong) {
            showLoadError(services.screen, loaded);
            return 0;
        }
        editor.loadedText = editor.text;
        if (std::optional<std::string> rescue = findRescue(editor.letterName, editor.settings);
            rescue && offerRescue(services.screen, *rescue)) {
            TextBuffer rescued;
            if (loadLetter(*rescue, rescued, editor.settings) == LoadResult::Loaded) {
                editor.text = rescued;
                editor.rescueTaken = rescue;
            }
        }
        try {
            fullRedraw(editor);
            runKeyLoop(editor);
        } catch (SessionEnded& ending) {
            rescueText(editor, ending);
            throw;
        }
        return 0;
    }
};

}  // namespace

void registerEditor(Programs& programs) {
    programs.registerModule("QEWP", [] { return std::make_unique<LetterEditor>(); });
    programs.registerBuiltIn("QEHELP", [](Services& services) -> uint8_t {
        paintHelpScreen(services.screen);
        return 0;
    });
}

}  // namespace meridock
