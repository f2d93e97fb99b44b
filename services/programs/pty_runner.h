#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace meridock {

class Screen;

// Runs a program (argv[0] looked up on PATH) in an 80 x 25 pseudo-terminal
// whose screen starts as a copy of the screen's model, cells and cursor. The
// child's output is fed through a terminal emulator back into the model and
// presented; keys from the screen's backend are passed to the child in the
// form its terminal modes ask for. From a scripted backend a key is passed
// each time the child has been quiet for a moment, is asleep and has read the
// key before (after an ESC: has shown what the ESC did); a key it never read goes back to the script when it ends (a child
// reading whole lines takes what was typed, as from a terminal). When the
// script has no more keys the child is just waited for. Gives the exit status (128 + the
// signal when killed by one), 255 when no pseudo-terminal could be made. A
// child is never left behind: when the run cannot wait any more, or leaves by
// an exception (SessionEnded), the child is hung up (killed if it stays) and
// reaped, and a failed wait gives its status, 128 + SIGHUP as a rule.
uint8_t runInPseudoTerminal(Screen& screen, const std::vector<std::string>& argv);

// Feeds bytes as a child's output through the same terminal emulator into the
// screen's model, the emulator starting as a copy of the model: the screen a
// child that wrote them would leave. (The fuzz tests feed it any bytes.)
void feedChildOutput(Screen& screen, std::string_view output);

}  // namespace meridock
