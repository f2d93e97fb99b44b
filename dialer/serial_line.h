#pragma once
#include <termios.h>

#include <memory>
#include <string>

namespace meridock {

// The serial line to the modem. Bytes go out as they are sent, without
// waiting for the line to be ready; what the modem answers is never read.
// The line is closed when the object goes.
class SerialLine {
  public:
    virtual ~SerialLine() = default;
    virtual void send(char byte) = 0;
};

// Opens a serial device and sets it for the modem: 300 baud, 7 data bits,
// even parity, 1 stop bit, raw bytes, no flow control, modem status lines
// ignored, DTR and RTS raised (where the device has them: a pseudo-terminal
// has not). Null when the device cannot be opened or its line cannot be set.
std::unique_ptr<SerialLine> openSerialDevice(const std::string& path);

// The line settings asked of the device, made from its current ones. (A
// pseudo-terminal keeps the speed but always reports 8 bits, no parity.)
termios modemLineSettings(termios current);

}  // namespace meridock
