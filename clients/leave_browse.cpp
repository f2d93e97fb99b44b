#include "clients/leave_browse.h"

#include "clients/tag_list.h"
#include "main/main_state.h"

namespace meridock {

BackTo leaveBrowseList(MainState& state) {
    if (state.tagCount > 0) return showTagList(state);
    // Without tags the General Print Options menu, for everyone, belongs here
    // when the everyone flag is set; until the print runs exist both cases
    // go back to the main menu.
    return BackTo::MainMenu;
}

}  // namespace meridock
