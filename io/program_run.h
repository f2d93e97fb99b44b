#pragma once
// Test support: the built meridock-io, and a shell command line run in the
// current directory with its output caught.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace meridock::testing {

#ifdef MERIDOCK_PROGRAM_DIR
inline const std::string kMeridockIo = MERIDOCK_PROGRAM_DIR "/meridock-io";
#else
inline const std::string kMeridockIo = MERIDOCK_BINARY_DIR "/io/meridock-io";
#endif

struct CommandRun {
    int code;
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the line through the shell with no input; its exit code (-1 when a
// signal ended it) and what it wrote to standard output and error.
inline CommandRun runShellLine(const std::string& line) {
    std::string command = "(" + line + ") >.out 2>.err </dev/null";
    int status = std::system(command.c_str());
    CommandRun result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(".out"), slurp(".err")};
    std::filesystem::remove(".out");
    std::filesystem::remove(".err");
    return result;
}

}  // namespace meridock::testing
