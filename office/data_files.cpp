#include "office/data_files.h"

#include <cstdint>

#include "services/base/fixed_text.h"
#include "services/programs/programs.h"
#include "services/screen/key_wait.h"
#include "services/screen/screen.h"

namespace meridock {

FileStatus DataFiles::open() {
    if (open_) return status::kAlreadyOpen;
    reason_.clear();
    const FileStatus client = clients.openUpdate();
    if (!client.ok()) {
        reason_ = clients.lastReason();
        return client;
    }
    const FileStatus memo = memos.openUpdate();
    if (!memo.ok()) {
        reason_ = memos.lastReason();
        static_cast<void>(clients.close());  // nothing was done with it
        return memo;
    }
    open_ = true;
    return memo;
}

void DataFiles::close() {
    // A file that is not open answers "42": nothing to do.
    (void)clients.close();
    (void)memos.close();
    open_ = false;
}

namespace {

constexpr Position kMessageAt{25, 18};
constexpr size_t kMessageLength = 60;

// The message line's question of a reopen that failed; true on ESC.
bool askAboutReopening(Screen& screen, FileStatus status) {
    std::string text = status == status::kLocked
                           ? "Files are being repaired. ENTER=try again. ESC=end."
                           : "Files not opened again (status " + status.text() + "). ENTER=retry. ESC=end.";
    screen.ringBell();
    screen.eraseLine(kMessageAt);
    screen.display(kMessageAt, padRight(text, kMessageLength), brightStyle(colour::kWhite, colour::kBlack));
    bool esc = waitForEndingKey(screen).isEsc();
    screen.eraseLine(kMessageAt);
    return esc;
}

}  // namespace

bool reopenDataFiles(Screen& screen, DataFiles& files) {
    for (;;) {
        FileStatus opened = files.open();
        if (opened.ok() || opened == status::kAlreadyOpen) return true;
        if (askAboutReopening(screen, opened)) return false;
    }
}

int callModuleWithDataFilesClosed(Programs& programs, DataFiles& files, std::string_view module) {
    files.close();
    const int returnCode = static_cast<int16_t>(programs.callModule(module));
    programs.releaseModule(module);
    files.reopen();
    return returnCode;
}

}  // namespace meridock
