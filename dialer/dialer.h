#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialer/console.h"
#include "dialer/pacer.h"
#include "dialer/serial_line.h"

namespace meridock {

class Settings;

// The serial line of port n, or null when the port does not exist.
using PortOpener = std::function<std::unique_ptr<SerialLine>(int port)>;

// COM1-COM4 are the serial devices the settings name (COM1= .. COM4=); any
// other port number does not exist.
std::unique_ptr<SerialLine> openComPort(int port, const Settings& settings);

// The words of the command line: the arguments joined by spaces and split at
// spaces, so that empty arguments and trailing spaces count for nothing.
std::vector<std::string> commandWords(std::span<const std::string> arguments);

// "ATDT" and the number with a carriage return, cut to 20 characters (a
// command of 20 characters loses its carriage return).
std::string dialCommand(std::string_view number);

// The dialer: given exactly two words, a port digit and the number to dial,
// dials the number on that port, tells the user to pick up the phone, waits
// for a key and hangs the modem up. Any other number of words does nothing;
// a port that does not exist is reported until a key and nothing is sent.
void runTelrig(std::span<const std::string> arguments, const PortOpener& openPort, Pacer& pacer,
               Console& console);

}  // namespace meridock
