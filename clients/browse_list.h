#pragma once
#include "clients/browse_screen.h"
#include "services/screen/keys.h"

namespace meridock {

struct MainState;

// The browse list, entered from the main menu with "R" (after the tag table
// was emptied). Returns when the flow goes back to the main menu.
void openBrowseList(MainState& state);

// The browse list's keys, one at a time, on its page. openBrowseList is
// start() and then handle() for every key until it gives false.
class BrowseList {
public:
    explicit BrowseList(MainState& state) : state_(state), page_(state) {}

    // The page from the beginning; false (after the empty-file notice) when
    // there is no client of the selection.
    bool start();
    // Acts on one key; false when the flow goes back to the main menu.
    bool handle(PcKey key);

    const BrowseScreen& page() const { return page_; }

private:
    bool shown(bool built);
    bool toggle();
    bool leave();

    MainState& state_;
    BrowseScreen page_;
    bool everyone_ = false;  // F1 was pressed: the runs for everyone
};

}  // namespace meridock
