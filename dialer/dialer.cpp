/*
 * Dials a number through a modem on a serial port and hangs up once the user has pressed a key.
 * runTelrig splits the arguments into a port and a number, opens the line, sends the dial command
 * at a slow pace, reports it and waits. The port opener, the pacer and the console are handed in,
 * so the sequence itself touches no device or clock directly.
 */
#include "dialer/dialer.h"

#include <algorithm>

#include "services/base/settings.h"

namespace meridock {

namespace {

using std::chrono::milliseconds;

constexpr size_t kCommandLength = 20;
constexpr int kPorts = 4;
constexpr milliseconds kDialPace{100};     // after each character of the dial command
constexpr milliseconds kCommaPause{1500};  // a comma in the number
constexpr milliseconds kAfterDial{2000};
constexpr milliseconds kHangUpPace{8};
constexpr std::string_view kHangUp = "ATH\r";

// A comma costs 1500 ms, then goes out as a space with the usual pace after it, 1600 ms in all
// when dialing. Only the copy c changes, so the reported command still shows the comma.
void sendPaced(SerialLine& line, std::string_view command, milliseconds pace, Pacer& pacer) {
    for (char c : command) {
        if (c == ',') {
            pacer.pause(kCommaPause);
            c = ' ';
        }
        line.send(c);
        pacer.pause(pace);
    }
}

}  // namespace

std::unique_ptr<SerialLine> openComPort(int port, const Settings& settings) {
    // Null is how runTelrig learns that there is no such port.
    if (port < 1 || port > kPorts) return nullptr;
    return openSerialDevice(settings.serialDevice(port));
}

// Joins the arguments before splitting, so one argument "1 555" gives two words. The space added
// after each argument means every word has an end to find.
std::vector<std::string> commandWords(std::span<const std::string> arguments) {
    std::string tail;
    for (const std::string& argument : arguments) tail += argument + ' ';
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = tail.find_first_not_of(' ', at)) != std::string::npos) {
        size_t end = tail.find(' ', at);
        words.push_back(tail.substr(at, end - at));
        at = end;
    }
    return words;
}

// ATDT and the CR leave room for 15 characters of number; a longer one is cut at 20 and the CR
// goes with the cut.
std::string dialCommand(std::string_view number) {
    std::string command = "ATDT";
    command += number;
    command += '\r';
    command.resize(std::min(command.size(), kCommandLength));
    return command;
}

void runTelrig(std::span<const std::string> arguments, const PortOpener& openPort, Pacer& pacer,
               Console& console) {
    std::vector<std::string> words = commandWords(arguments);
    if (words.size() != 2) return;
    // Only the first character counts: "12" means port 1, and "x" gives 72, which openComPort
    // refuses.
    int port = static_cast<unsigned char>(words[0][0]) - '0';
    std::unique_ptr<SerialLine> line = openPort(port);
    std::string portNumber = std::to_string(port);
    if (!line) {
        // Started from F5 the client form comes back as soon as this ends,
        // so the report waits for a key to be read at all.
        console.writeLine("Port #" + portNumber + " does not exist.");
        console.waitForKey();
        return;
    }
    std::string command = dialCommand(words[1]);
    sendPaced(*line, command, kDialPace, pacer);
    pacer.pause(kAfterDial);
    // The CR is missing when the command was cut, so it is tested for before being taken off the
    // report.
    if (command.back() == '\r') command.pop_back();
    console.writeLine("Dialed " + command + " via port #" + portNumber +
                      ".  Pick up phone and press a key..");
    console.waitForKey();
    // Sent only after the key, on the line kept open since dialing; sooner, it would end the call
    // before the phone is picked up.
    sendPaced(*line, kHangUp, kHangUpPace, pacer);
}

}  // namespace meridock
