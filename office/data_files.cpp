#include "office/data_files.h"

#include <cstdint>

#include "services/programs/programs.h"

namespace meridock {

FileStatus DataFiles::open() {
    if (open_) return status::kAlreadyOpen;
    const FileStatus client = clients.openUpdate();
    if (!client.ok()) {
        reason_ = clients.lastReason();
        return client;
    }
    const FileStatus memo = memos.openUpdate();
    if (!memo.ok()) {
        reason_ = memos.lastReason();
        (void)clients.close();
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

int callModuleWithDataFilesClosed(Programs& programs, DataFiles& files, std::string_view module) {
    files.close();
    const int returnCode = static_cast<int16_t>(programs.callModule(module));
    programs.releaseModule(module);
    (void)files.open();
    return returnCode;
}

}  // namespace meridock
