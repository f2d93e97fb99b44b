/*
 * Both modes are made by changing bits in a copy of the mode found, so settings not named here
 * keep their values; rawMode starts from the result of keyAtATimeMode.
 */
#include "services/terminal/raw_mode.h"

namespace meridock {

termios keyAtATimeMode(termios found) {
    found.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    found.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    // With these two values read() blocks until one byte is there, without a timer.
    found.c_cc[VMIN] = 1;
    found.c_cc[VTIME] = 0;
    return found;
}

termios rawMode(termios found) {
    termios raw = keyAtATimeMode(found);
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHONL);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    return raw;
}

bool setTerminalMode(int fd, const termios& mode) { return ::tcsetattr(fd, TCSANOW, &mode) == 0; }

}  // namespace meridock
