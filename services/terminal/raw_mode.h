#pragma once
#include <termios.h>

namespace meridock {

// The terminal modes the programs read keys in, made from the mode the
// terminal was found in (which each program gives back when it ends).

// Key at a time: every key as it comes, no echo, no signals from the
// keyboard (Ctrl+C is a key), no flow control, CR kept as CR. Output is
// processed as before (a line feed still starts a new line).
termios keyAtATimeMode(termios found);

// Raw: key at a time and, besides, no output processing, 8-bit characters,
// no break, parity or line-end handling: the whole screen is the program's.
termios rawMode(termios found);

// Puts the mode on the terminal at once; false when the terminal refused it.
[[nodiscard]] bool setTerminalMode(int fd, const termios& mode);

}  // namespace meridock
