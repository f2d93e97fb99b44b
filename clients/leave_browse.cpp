/*
 * Passes on the tag list's own answer when clients are tagged; otherwise the flow goes to the main
 * menu, even after the options menu.
 */
#include "clients/leave_browse.h"

#include "clients/print_options_menu.h"
#include "clients/tag_list.h"
#include "office/main_state.h"

namespace meridock {

BackTo leaveBrowseList(MainState& state, bool everyone) {
    if (state.session.tags.count() > 0) return showTagList(state);
    if (everyone) showPrintOptionsMenu(state);
    return BackTo::MainMenu;
}

}  // namespace meridock
