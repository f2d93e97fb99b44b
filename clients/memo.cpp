#include "clients/memo.h"

#include <string>

#include "clients/message_line.h"
#include "clients/other_sessions.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/screen/form.h"
#include "services/screen/screen.h"
#include "services/services.h"

namespace meridock {

namespace {

constexpr TextStyle kWindowStyle = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kHelpStyle = brightStyle(colour::kYellow, colour::kBlack);
constexpr TextStyle kLineStyle = brightStyle(colour::kWhite, colour::kRed);
constexpr int kTop = 5, kLeft = 9, kInnerWidth = 62;
constexpr std::string_view kHelp =
    "         Key or alter your memo. Hit ESC when finished.         ";

// The memo record's eight lines, one input field each inside the window.
Form memoForm() {
    Form form;
    for (size_t n = 1; n <= memo::kLines; ++n) {
        form.entries.push_back(entry::at(kTop + static_cast<int>(n), kLeft + 2));
        form.entries.push_back(entry::edit(memo::line(n).length, kLineStyle));
    }
    return form;
}

void drawWindow(Screen& screen) {
    screen.clearScreen();
    std::string across(kInnerWidth, '\xcd');
    screen.display({kTop, kLeft}, "\xc9" + across + "\xbb", kWindowStyle);
    for (int line = kTop + 1; line <= kTop + 8; ++line)
        screen.display({line, kLeft}, "\xba" + std::string(kInnerWidth, ' ') + "\xba",
                       kWindowStyle);
    screen.display({kTop + 9, kLeft}, "\xc8" + across + "\xbc", kWindowStyle);
    screen.display({kTop + 10, kLeft}, kHelp, kHelpStyle);
}

// The memo filed under the key as it is now; blank when the client has none.
MemoRecord readMemo(IndexedFile& file, std::string_view sortKey) {
    MemoRecord found;
    found.set(memo::kSortKey, sortKey);
    if (!file.read(found.bytes).ok()) found.clear();
    return found;
}

// ESC in the window: the memo is written if it was changed, only over the
// memo as read; one that another session saved or deleted meanwhile is put
// to the agent. True when the window is done; false to show it again (with
// the other session's memo in it after ESC at the question, or after a
// failed write the agent wants to retry).
bool saveMemo(MainState& state, std::string_view sortKey, MemoRecord& memo, MemoRecord& asRead) {
    Screen& screen = state.services.screen;
    IndexedFile& file = state.files.memos;
    for (;;) {
        if (memo == asRead) return true;
        memo.set(memo::kSortKey, sortKey);
        FileStatus saved = isBlank(asRead.bytes) ? file.write(memo.bytes) : file.rewrite(memo.bytes, asRead.bytes);
        if (saved.ok()) return true;
        if (saved == status::kDuplicateKey || saved == status::kChangedMeanwhile) {
            asRead = readMemo(file, sortKey);
            if (messageAndKey(screen, other_session::kMemoChanged)) {
                memo = asRead;
                return false;
            }
            continue;  // ENTER: this memo over the one just read
        }
        if (saved == status::kNoRecord) {
            if (messageAndKey(screen, other_session::kMemoDeleted)) return true;
            asRead.clear();  // ENTER: written as a new memo
            continue;
        }
        // A memo the disk refused is not dropped without a word.
        return messageAndKey(screen, "Memo not saved (file status " + saved.text() + "). ENTER=retry. ESC=leave it.");
    }
}

}  // namespace

void editMemo(MainState& state, std::string_view sortKey) {
    Screen& screen = state.services.screen;
    MemoRecord asRead = readMemo(state.files.memos, sortKey);
    MemoRecord memo = asRead;
    const Form form = memoForm();
    std::string lines;
    for (;;) {
        drawWindow(screen);
        lines = memo.bytes.substr(memo::line(1).offset);
        screen.showForm(form, lines);
        screen.acceptForm(form, lines);
        memo.bytes.replace(memo::line(1).offset, lines.size(), lines);
        if (screen.keyStatus().isEsc() && saveMemo(state, sortKey, memo, asRead)) return;
    }
}

void moveMemo(MainState& state, std::string_view oldKey, std::string_view newKey) {
    // In one change of the memo file: the memo leaves the old key and is
    // filed under the new one. Another session's memo save in between makes
    // it read again; a stray memo under the new key gives way.
    constexpr int kTries = 5;
    for (int n = 0; n < kTries; ++n) {
        MemoRecord old = readMemo(state.files.memos, oldKey);
        if (isBlank(old.bytes)) {
            // A stray memo the disk will not remove is left to the moved
            // client, shown in its memo window: nothing is lost, so the
            // answer is not needed.
            dropStrayMemo(state, newKey);
            return;
        }
        MemoRecord moved = old;
        moved.set(memo::kSortKey, newKey);
        FileStatus changed = state.files.memos.changeKey(moved.bytes, old.bytes);
        if (changed == status::kDuplicateKey) {
            // The disk refused: the memo stays whole under the old key.
            if (!dropStrayMemo(state, newKey)) return;
        } else if (changed != status::kChangedMeanwhile && changed != status::kNoRecord)
            return;  // moved, or the disk refused: the memo stays whole under one key
    }
}

bool dropStrayMemo(MainState& state, std::string_view sortKey) {
    MemoRecord stray;
    stray.set(memo::kSortKey, sortKey);
    FileStatus dropped = state.files.memos.deleteRecord(stray.bytes);
    return dropped.ok() || dropped == status::kNoRecord;  // none there is the usual answer
}

}  // namespace meridock
