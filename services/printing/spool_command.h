#pragma once
#include <string>
#include <string_view>

namespace meridock {

// What became of a job handed to a spool command.
struct SpoolOutcome {
    bool delivered = false;
    // When not delivered: the first line of the command's error output, or
    // else why it ended (its exit code, a signal) or could not be started.
    std::string problem;
};

// Runs the command through /bin/sh with the job on its standard input. The
// job is delivered when the command took all of it and ended with exit code
// 0. Its standard output is discarded and its error output read (only the
// first line is kept), so that neither writes over the screen.
SpoolOutcome runSpoolCommand(const std::string& command, std::string_view job);

}  // namespace meridock
