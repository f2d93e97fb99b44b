/*
 * Runs the browse list as a loop that reads a key and acts on it until a step answers false, which
 * means back to the main menu. Page, bar and scrolling are kept by the BrowseScreen; this code
 * maps keys to its calls and hands over to the client form, the tag list and the print options.
 * Selection and tags live in the session, so they are shared with those features. Each rebuild of
 * the page passes through shown(), so an empty selection ends the list the same way everywhere.
 */
#include "clients/browse_list.h"

#include <string>

#include "clients/client_form.h"
#include "clients/leave_browse.h"
#include "clients/message_line.h"
#include "office/tag_table.h"
#include "office/main_state.h"
#include "services/screen/screen.h"
#include "services/services.h"

namespace meridock {

namespace {
constexpr std::string_view kTagLimit = "You have tagged the maximum 80 allowed. Hit ENTER now!";
}  // namespace

void openBrowseList(MainState& state) {
    BrowseList list(state);
    if (!list.start()) return;
    while (list.handle(readParkedKey(state.services.screen))) {
    }
}

bool BrowseList::start() { return shown(page_.startFromBeginning()); }

// Every rebuild can find the file without a client of the selection.
bool BrowseList::shown(bool built) {
    // The false goes on through handle() and ends the loop, so F5 in a file without companies
    // shows the notice and then leaves the list.
    if (!built) showEmptyFileNotice(state_.services.screen);
    return built;
}

bool BrowseList::handle(PcKey key) {
    if (key.extended()) {
        switch (key.scan) {
            case key::function(1).scan:
                everyone_ = true;
                return leave();
            case key::function(5).scan:
                // The selection is set before start() builds the page. It stays in the session
                // after the list is left.
                state_.session.selection = Selection::CompaniesOnly;
                return start();
            case key::function(7).scan:
                state_.session.selection = Selection::IndividualsOnly;
                return start();
            case key::function(9).scan:
                state_.session.selection = Selection::All;
                return start();
            case key::kPgDn:
                return shown(page_.nextPage());
            case key::kPgUp:
                return shown(page_.previousPage());
            case key::kDown:
                page_.barDown();
                return true;
            case key::kUp:
                page_.barUp();
                return true;
            default:
                return true;
        }
    }
    // Extended keys have all returned above, so this is a plain character. Small letters become
    // capitals: 's' (115) - 32 = 'S' (83).
    char c = static_cast<char>(key.code);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') return shown(page_.openAtKey(std::string(1, c)));
    switch (key.code) {
        case key::kEsc:
            return leave();
        case key::kSpace:
            return toggle();
        case key::kEnter: {
            // The page is reopened by key, not by row, because the form may delete or change
            // clients. If the first client is gone, the page starts at the next one: N21 deleted
            // from the top puts N22 on row 1.
            std::string first = page_.firstKey();
            if (changeClient(state_, page_.storedKey(page_.barRow())) == BackTo::MainMenu)
                return false;
            return shown(page_.openAtKey(first));
        }
        default:
            return true;
    }
}

bool BrowseList::toggle() {
    Screen& screen = state_.services.screen;
    // Tagged under the key it is stored under, which the runs and the tag
    // list's deletion look it up by.
    ClientRecord client = page_.row(page_.barRow());
    client.set(client::kSortKey, page_.storedKey(page_.barRow()));
    switch (state_.session.tags.toggle(client)) {
        case Toggle::TableFull:
            screen.eraseLine({24, 1});
            screen.eraseLine({25, 1});
            screen.ringBell();
            screen.display({25, 13}, kTagLimit, brightStyle(colour::kWhite, colour::kRed));
            waitForEndingKey(screen).isEsc();
            return shown(page_.openAtKey(page_.firstKey()));
        case Toggle::Tagged:
        case Toggle::Untagged:
            // Asking the table again lets one call serve both tagging and untagging. The mark
            // comes before barDown(), while the bar is still on this client: tagging row 2 marks
            // row 2 and leaves the bar on row 3.
            page_.showTagMark(state_.session.tags.contains(page_.storedKey(page_.barRow())));
            showTagCounter(screen, state_.session.tags.count());
            page_.barDown();
            return true;
    }
    return true;
}

// ESC and F1: the tag list or the main menu; back here at the page shown.
bool BrowseList::leave() {
    // Taken before the other screens run, so that the list can come back to the same first client,
    // with the bar on row 1.
    std::string first = page_.firstKey();
    if (leaveBrowseList(state_, everyone_) == BackTo::MainMenu) return false;
    return shown(page_.openAtKey(first));
}

}  // namespace meridock
