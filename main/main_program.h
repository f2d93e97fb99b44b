#pragma once

namespace meridock {

struct Services;

// The main module: start-up, the main menu loop and the ending. Gives the
// program's exit code (the return code of the last module call, 0 if none).
int runMainProgram(Services& services);

}  // namespace meridock
