#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "io/copy.h"
#include "io/import.h"

namespace meridock {

class Settings;

class Clock;

// A command line of meridock-io, taken apart.
struct IoCommand {
    enum class Verb { Export, Import, Undo, Duplicates, Birthdays, Copy, Backup, Help };
    Verb verb = Verb::Help;
    std::string folder;  // --folder: the office folder, else the current directory
    ExchangeFormat format = ExchangeFormat::Csv;
    ExportSelection selection = ExportSelection::All;
    std::string file;  // import: the file read; export: --output (empty: standard output); backup: the folder
    ExportOptions exportOptions;  // main() sets controlsVisible when standard output is a terminal
    ImportOptions import;
    int days = 30;
    CopyDirection copy = CopyDirection::ToServer;
    std::string server;  // copy --to / --from: the libpq connection string
};

// The usage text.
extern const char* const kIoUsage;

// Parses the arguments (without the program name); the message when they
// are not a command.
std::optional<IoCommand> parseIoCommand(const std::vector<std::string>& args, std::string& error);

// Runs the command on the office whose settings are given, in the current
// directory (main() moves to --folder first and loads the settings there).
// Returns the exit code (see import.h).
int runIoCommand(const IoCommand& command, const Clock& clock, const Settings& settings, std::ostream& out,
                 std::ostream& err);

}  // namespace meridock
