/*
 * Runs the tag list as one loop: paint a page, read a key, then page, start a print run, delete,
 * clear or leave. The table shown is the one in state.session.tags, sorted in place on entry, and
 * the deletion walks the same entries. The position is a single index, first, which moves in steps
 * of 20 and goes back to 0 after a print run. The BackTo result tells the caller which screen
 * comes next.
 */
#include "clients/tag_list.h"

#include "clients/client_report.h"
#include "clients/client_screens.h"
#include "clients/deletion.h"
#include "clients/form_letters.h"
#include "clients/labels.h"
#include "clients/message_line.h"
#include "office/tag_table.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/screen/screen.h"
#include "services/services.h"

namespace meridock {

namespace {

constexpr size_t kPageLength = 20;
constexpr int kFirstLine = 3;
constexpr int kNameColumn = 36;
constexpr TextStyle kNameStyle = brightStyle(colour::kYellow, colour::kBlue);
constexpr TextStyle kQuestionStyle = brightStyle(colour::kWhite, colour::kRed);

void showPage(MainState& state, size_t first) {
    runScreenProgram(state.services, "TAGGED");
    for (size_t n = 0; n < kPageLength; ++n) {
        size_t entry = first + n;
        // An index past the table gives 30 blanks instead of a read beyond its end.
        std::string name = entry < kMaxTags ? state.session.tags[entry].name : std::string(30, ' ');
        state.services.screen.display({kFirstLine + static_cast<int>(n), kNameColumn}, name,
                                      kNameStyle);
    }
}

// Relies on the entries standing without gaps: the first blank key ends the list. On a full table
// the bound ends it, and it is tested first so that nothing past the end is read.
bool hasEntry(const MainState& state, size_t entry) {
    return entry < kMaxTags && !isBlank(state.session.tags[entry].sortKey);
}

// "D": after the question, every tagged client still on file is deleted with
// its memo. False when the user said ESC (nothing deleted).
bool deleteTagged(MainState& state) {
    Screen& screen = state.services.screen;
    screen.ringBell();
    screen.display({24, 4}, "Hit ENTER to \"really\" delete,", kQuestionStyle);
    screen.display({25, 6}, "or ESC to ignore request.", kQuestionStyle);
    // Only ESC calls it off; whatever other key waitForEndingKey returns goes on to delete.
    if (waitForEndingKey(screen).isEsc()) {
        screen.eraseLine({24, 1});
        screen.eraseLine({25, 1});
        return false;
    }
    // A tagged client another session deleted meanwhile is skipped.
    for (size_t entry = 0; hasEntry(state, entry); ++entry)
        if (!deleteCurrentClient(state, state.session.tags[entry].sortKey).ok()) continue;
    // Cleared only after the loop, which reads its keys from this table.
    state.session.tags.clear();
    return true;
}

}  // namespace

BackTo showTagList(MainState& state) {
    state.session.tags.sort();
    size_t first = 0;
    bool paint = true;
    for (;;) {
        if (paint) showPage(state, first);
        paint = true;
        PcKey key = readParkedKey(state.services.screen);
        if (key.extended()) {
            if (key.scan == key::kPgDn) {
                // With 20 tags entry 20 does not count and the page stays; with 21 the next page
                // opens with one name.
                if (hasEntry(state, first + kPageLength)) first += kPageLength;
                continue;
            }
            if (key.scan == key::kPgUp) {
                // first is unsigned, so it is compared before the subtraction: 40 gives 20, while
                // 20 and 0 both give 0.
                first = first > kPageLength ? first - kPageLength : 0;
                continue;
            }
            return BackTo::BrowseList;
        }
        switch (key.code) {
            // Letters, report and labels for the tagged clients: a run ends
            // on the first page of the list.
            case 'S':
            case 's':
                sendLetters(state, RunFor::Tagged);
                first = 0;
                continue;
            case 'R':
            case 'r':
                printClientReport(state, RunFor::Tagged);
                first = 0;
                continue;
            case 'L':
            case 'l':
                printLabels(state, RunFor::Tagged);
                first = 0;
                continue;
            case 'D':
            case 'd':
                if (deleteTagged(state)) return BackTo::MainMenu;
                paint = false;
                continue;
            case 'C':
            case 'c':
                state.session.tags.clear();
                return BackTo::MainMenu;
            default:
                return BackTo::BrowseList;
        }
    }
}

}  // namespace meridock
