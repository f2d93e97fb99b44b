#include "dialer/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace meridock {

namespace {

class TermiosSerialLine : public SerialLine {
  public:
    explicit TermiosSerialLine(int fd) : fd_(fd) {}
    ~TermiosSerialLine() override {
        // Let the hang-up command leave the line before the device is closed.
        tcdrain(fd_);
        close(fd_);
    }
    TermiosSerialLine(const TermiosSerialLine&) = delete;
    TermiosSerialLine& operator=(const TermiosSerialLine&) = delete;

    void send(char byte) override {
        while (write(fd_, &byte, 1) < 0 && errno == EINTR) {
        }
    }

  private:
    int fd_;
};

bool setModemLine(int fd) {
    termios current{};
    if (tcgetattr(fd, &current) != 0) return false;
    const termios wanted = modemLineSettings(current);
    if (tcsetattr(fd, TCSANOW, &wanted) == 0) return true;
    // A pseudo-terminal keeps 8 bits without parity whatever is asked, and the
    // C library may then report the whole change as refused although the rest
    // of it was made. Such a line is still there to dial on.
    termios made{};
    return tcgetattr(fd, &made) == 0 && cfgetospeed(&made) == cfgetospeed(&wanted) &&
           (made.c_lflag & (ICANON | ECHO)) == 0;
}

}  // namespace

termios modemLineSettings(termios current) {
    termios settings = current;
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARODD | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS7 | PARENB | CREAD | CLOCAL;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    cfsetispeed(&settings, B300);
    cfsetospeed(&settings, B300);
    return settings;
}

std::unique_ptr<SerialLine> openSerialDevice(const std::string& path) {
    // Non-blocking only for the open, so that it does not wait for a carrier.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !setModemLine(fd)) {
        close(fd);
        return nullptr;
    }
    // A pseudo-terminal has no modem control lines; that does not make the
    // port missing.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    return std::make_unique<TermiosSerialLine>(fd);
}

}  // namespace meridock
