#include "clients/memo.h"

#include <string>

#include "clients/message_line.h"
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

// The memo file positioned at exactly the key and the record read; blank when
// the client has none.
MemoRecord readMemo(IndexedFile& file, std::string_view sortKey) {
    MemoRecord found;
    found.set(memo::kSortKey, sortKey);
    if (!file.start(IndexedFile::Relation::Equal, found.bytes).ok() ||
        !file.readNext(found.bytes).ok())
        found.clear();
    return found;
}

}  // namespace

void editMemo(MainState& state, std::string_view sortKey) {
    Screen& screen = state.services.screen;
    const MemoRecord asRead = readMemo(state.files.memos, sortKey);
    MemoRecord memo = asRead;
    const Form form = memoForm();
    std::string lines;
    for (;;) {
        drawWindow(screen);
        lines = memo.bytes.substr(memo::line(1).offset);
        screen.showForm(form, lines);
        screen.acceptForm(form, lines);
        memo.bytes.replace(memo::line(1).offset, lines.size(), lines);
        if (!screen.keyStatus().isEsc()) continue;
        if (memo == asRead) return;
        FileStatus saved;
        if (isBlank(asRead.bytes)) {
            memo.set(memo::kSortKey, sortKey);
            saved = state.files.memos.write(memo.bytes);
        } else {
            saved = state.files.memos.rewrite(memo.bytes);
        }
        // A memo the disk refused is not dropped without a word.
        if (saved.ok() || messageAndKey(screen, "Memo not saved (file status " + saved.text() +
                                                    "). ENTER=retry. ESC=leave it."))
            return;
    }
}

void moveMemo(MainState& state, std::string_view oldKey, std::string_view newKey) {
    MemoRecord memo = readMemo(state.files.memos, oldKey);
    if (isBlank(memo.bytes)) {
        dropStrayMemo(state, newKey);
        return;
    }
    memo.set(memo::kSortKey, newKey);
    FileStatus moved = state.files.memos.write(memo.bytes);
    if (moved.invalidKey()) moved = state.files.memos.rewrite(memo.bytes);
    if (!moved.ok()) return;
    MemoRecord old;
    old.set(memo::kSortKey, oldKey);
    state.files.memos.deleteRecord(old.bytes);
}

void dropStrayMemo(MainState& state, std::string_view sortKey) {
    MemoRecord stray;
    stray.set(memo::kSortKey, sortKey);
    state.files.memos.deleteRecord(stray.bytes);
}

}  // namespace meridock
