#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "office/client_record.h"
#include "services/screen/position.h"
#include "services/screen/style.h"

namespace meridock {

class Printer;
class Screen;
struct MainState;

// Whom a print run is for. A run for everyone (from the General Print Options
// menu) goes over the client file in SORT-KEY order with the browse list's
// selection applied and ends at the main menu; a tagged run (from the tag
// list) goes over the tag table in its order, selection not applied, and ends
// at the tag list.
enum class RunFor { Everyone, Tagged };

// The clients of a run, one after the other, read one ahead so that a run
// knows whether another client follows, and read again when handed out. A
// client no longer on file (a tagged one deleted before the run, any one
// another session deleted during it) is skipped; a client is handed out at
// most once, in key order, whatever other sessions change meanwhile. The run
// itself must leave the client file alone.
class RunOrder {
public:
    RunOrder(MainState& state, RunFor who);

    // The next client; nothing when the run has none left.
    std::optional<ClientRecord> next();
    // Whether a client follows the one `next` gave last.
    bool more() const { return upcoming_.has_value(); }
    // That following client's NAME as the tag table holds it (tagged runs).
    std::string_view upcomingTagName() const;

private:
    void fetch();

    MainState& state_;
    RunFor who_;
    bool positioned_ = false;  // everyone: the client file is positioned for readNext
    size_t entry_ = 0;         // tagged: the next tag entry to look up
    size_t upcomingEntry_ = 0;
    std::string upcomingKey_;  // the stored key of the client read ahead
    std::optional<ClientRecord> upcoming_;
};

// The printer-ready question on a cleared screen. False on ESC: the run is
// cancelled before anything is printed.
bool printerReady(Screen& screen);

// The halt check of labels and letters before each client: true when a key
// has been pressed (it is read, both halves of an extended key, and dropped).
bool haltKeyPressed(Screen& screen);

// The question a run asks after a halt key, as each run words and places
// it, and what the screen gets back when the agent goes on.
struct HaltQuestion {
    Position at;
    std::string_view text;
    TextStyle style;
    int firstClearedLine, lastClearedLine;  // erased on ENTER
    Position noticeAt;                      // shown again on ENTER, when there is one
    std::string_view notice;
    TextStyle noticeStyle;
};

// Asks the question; true when the agent goes on (ENTER), false on ESC.
bool goOnAfterHalt(Screen& screen, const HaltQuestion& question);

// Opens the run's print job. False when it cannot be opened, after saying so
// as closePrintJob does: the run then ends before any client is visited.
bool openPrintJob(Screen& screen, Printer& printer, std::string_view title);

// Ends the print job. When the printer could not take it (it could not be
// opened, written or delivered), says so on the screen and waits for a key,
// so that a lost job never goes unnoticed.
void closePrintJob(Screen& screen, Printer& printer);

}  // namespace meridock
