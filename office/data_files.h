#pragma once
#include <string>
#include <string_view>

#include "office/client_record.h"
#include "services/base/office_file_names.h"
#include "services/files/indexed_file.h"

namespace meridock {

class Programs;
class Screen;

// The client file "MERIDOCK.DAT" and the memo file "MERIMEMO.DAT" of the run.
// They are closed while the catalog, the editor, the dialer or a user-named
// program runs, and opened for update again after. Other sessions and
// programs share them meanwhile, so the reopen finds them as they left them.
class DataFiles {
  public:
    // The files of the office whose settings are given.
    explicit DataFiles(const Settings& settings)
        : clients(std::string(kClientFileName), settings, client::kLength),
          memos(std::string(kMemoFileName), settings, memo::kLength) {}

    IndexedFile clients;
    IndexedFile memos;

    // Opens both for update. On a failure neither stays open and the status
    // of the file that failed is given.
    FileStatus open();
    // The first try at opening both again after a module or program ran
    // with them closed. A failure leaves them closed, isOpen() false:
    // reopenDataFiles then tells the agent and tries again.
    void reopen() { static_cast<void>(open()); }
    // Closes both (a file already closed is left as it is).
    void close();
    // Whether both are open.
    bool isOpen() const { return open_; }
    // After a failed open: why, in the words of the file's engine.
    const std::string& lastReason() const { return reason_; }

  private:
    bool open_ = false;
    std::string reason_;
};

// After the files were closed for a module or a program: when they are not
// open again (a repair holds them, the disk refuses them), the agent is told
// on the message line and chooses: ENTER tries again, ESC gives up. True
// when both are open; false when the agent gave up, both closed: the program
// then ends instead of working on without its files.
bool reopenDataFiles(Screen& screen, DataFiles& files);

// Calls a module of the program ("RN", "QEWP") with the data files closed:
// closes them, calls the module, releases it so that its next call starts
// afresh, and opens the files again (as reopen does). Gives the module's result (the
// program's exit code, a signed 16-bit number).
int callModuleWithDataFilesClosed(Programs& programs, DataFiles& files, std::string_view module);

}  // namespace meridock
