#include "clients/leave_browse.h"

#include "clients/print_options_menu.h"
#include "clients/tag_list.h"
#include "office/main_state.h"

namespace meridock {

BackTo leaveBrowseList(MainState& state) {
    if (state.tagCount > 0) return showTagList(state);
    if (state.everyone) showPrintOptionsMenu(state);
    return BackTo::MainMenu;
}

}  // namespace meridock
