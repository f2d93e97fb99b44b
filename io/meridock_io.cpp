// meridock-io: export and import of the client and memo files (CSV, vCard),
// probable duplicates and coming birthdays, beside meridock.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "io/command.h"
#include "io/output_file.h"
#include "services/base/office_permissions.h"
#include "services/base/clock.h"
#include "services/base/settings.h"

using namespace meridock;

int main(int argc, char** argv) {
    shareNewFilesWithTheGroupOnly();
    // meridock-io reads and writes whole files once: mapped into memory,
    // the record files would make its memory as large as they are.
    sqlite3_config(SQLITE_CONFIG_MMAP_SIZE, sqlite3_int64(0), sqlite3_int64(0));
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<IoCommand> command = parseIoCommand(args, error);
    if (!command) {
        std::cerr << "meridock-io: " << error << "\n" << kIoUsage;
        return kNothingDone;
    }
    if (!command->folder.empty()) {
        // The files named on the command line are where the user sees them.
        std::error_code ignored;
        if (!command->file.empty()) command->file = std::filesystem::absolute(command->file, ignored).string();
        if (::chdir(command->folder.c_str()) != 0) {
            std::cerr << "meridock-io: there is no folder " << command->folder << "\n";
            return kNothingDone;
        }
    }
    // Stored records may hold control characters: a terminal is shown them,
    // never sent them.
    command->exportOptions.controlsVisible =
        command->file.empty() ? ::isatty(STDOUT_FILENO) != 0 : isTerminal(command->file);
    Clock clock;
    const Settings settings = Settings::load(".");
    return runIoCommand(*command, clock, settings, std::cout, std::cerr);
}
