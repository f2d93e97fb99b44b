#include "main/start_up.h"

#include <optional>
#include <sstream>
#include <string>

#include "clients/deletion.h"
#include "clients/message_line.h"
#include "io/import.h"
#include "office/configuration.h"
#include "services/base/office_file_names.h"
#include "services/screen/key_wait.h"
#include "office/main_state.h"
#include "main/read_me.h"
#include "main/server_problem.h"
#include "services/base/fixed_text.h"
#include "services/files/record_engine.h"
#include "services/services.h"

namespace meridock {

namespace {

constexpr TextStyle kBrightWhite = brightStyle(colour::kWhite, colour::kBlack);

struct ScreenText {
    Position at;
    std::string_view text;
    TextStyle style = kBrightWhite;
};

constexpr ScreenText kAdvisory[] = {
    {{2, 1}, "                             A  D  V  I  S  O  R  Y"},
    {{4, 1}, "         You need to edit our Configuration file. It is called MERIDOCK.CFG."},
    {{6, 1}, "          Be sure to keep the format for MERIDOCK.CFG as it is and just fill"},
    {{7, 1}, "          in information that you need to change."},
    {{9, 1}, "                          Hit ENTER to edit MERIDOCK.CFG"},
};

constexpr ScreenText kIndexProblem[] = {
    {{5, 16}, "THERE IS A PROBLEM WITH THE MERIDOCK INDEX FILE."},
    {{7, 16}, "WHEN YOU END THIS PROGRAM, RUN THE SPECIAL PROGRAM"},
    {{9, 16}, "CALLED: \"MENDFILE\".............................."},
    {{9, 25}, "MENDFILE", brightStyle(colour::kWhite, colour::kBlue)},
    {{11, 25}, "NOW HIT ENTER OR ESC TO QUIT."},
};

constexpr ScreenText kBeingRepaired[] = {
    {{5, 16}, "THE MERIDOCK INDEX FILE IS BEING REPAIRED NOW."},
    {{7, 16}, "MENDFILE IS WORKING ON IT. WHEN IT HAS FINISHED,"},
    {{9, 16}, "HIT ENTER TO START. ESC QUITS."},
};

void show(Screen& screen, const auto& texts) {
    for (const ScreenText& t : texts) screen.display(t.at, t.text, t.style);
}

// The advisory: 8 lines of 80 characters from line 2, blank lines included.
void showAdvisory(Screen& screen) {
    screen.clearScreen();
    for (int line = 2; line <= 9; ++line)
        screen.display(Position{line, 1}, std::string(80, ' '), kBrightWhite);
    show(screen, kAdvisory);
    readParkedKey(screen);
}

// A repair holds the files: the agent is told so (not sent to run the repair
// again) and may try again when it is over. True when the agent quits (ESC).
bool showBeingRepaired(Screen& screen, const std::string& reason) {
    screen.clearScreen();
    show(screen, kBeingRepaired);
    if (!reason.empty()) screen.display({11, 16}, reason.substr(0, 60), kBrightWhite);
    return waitForEndingKey(screen).isEsc();
}

void showIndexProblem(Screen& screen) {
    screen.clearScreen();
    show(screen, kIndexProblem);
    waitForEndingKey(screen);
}

// A first client whose NAME is blank is left over from an unfinished entry:
// it goes, with its memo, only as it was read (a version another session
// saved meanwhile stays). True when one went.
bool tidyFirstClient(MainState& state) {
    ClientRecord first;  // SORT-KEY of 20 spaces: the lowest key there is
    IndexedFile& clients = state.files.clients;
    if (!clients.start(IndexedFile::Relation::NotLess, first.bytes).ok()) return false;
    if (!clients.readNext(first.bytes).ok()) return false;
    if (!isBlank(first.get(client::kName))) return false;
    return deleteClient(state, clients.lastKey(), first).ok();
}

// An import that meridock-io did not finish is taken back from its log
// before the files are opened, so that no client is left without the memo
// the import gave it; the agent is told.
void takeBackCutOffImport(Screen& screen, const Settings& settings) {
    std::ostringstream report;
    CutOffImports cutOff = takeBackCutOffImports(settings, report);
    if (cutOff.failed)
        messageAndKey(screen, "An import was cut off and is not taken back yet. Hit ENTER.");
    else if (cutOff.takenBack > 0)
        messageAndKey(screen, "An import was cut off; it has been taken back. Hit ENTER.");
}

}  // namespace

bool openingStep(MainState& state) {
    if (state.files.isOpen()) return true;
    FileStatus opened = state.files.open();
    // A repair holds the files: said so, and tried again when the agent asks.
    while (opened == status::kLocked) {
        if (showBeingRepaired(state.services.screen, state.files.lastReason())) return false;
        opened = state.files.open();
    }
    if (!opened.ok()) {
        if (std::optional<std::string> server = officeServer(state.services.settings))
            showServerProblem(state.services.screen, *server, state.files.lastReason());
        else
            showIndexProblem(state.services.screen);
        return false;
    }
    tidyFirstClient(state);
    state.services.screen.clearScreen();
    return true;
}

bool startUp(MainState& state) {
    state.config = Configuration{};
    const Settings& settings = state.services.settings;
    if (!loadConfigFile(state.config, settings)) {
        showFirstRunNotice(state.services.screen, settings);
        showAdvisory(state.services.screen);
        runConfigurationScreen(state.services.screen, state.config, settings);
    }
    takeBackCutOffImport(state.services.screen, settings);
    return openingStep(state);
}

}  // namespace meridock
