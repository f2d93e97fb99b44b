/*
 * Checks modemLineSettings on a plain termios value, then openSerialDevice on pseudo-terminals,
 * whose master side the test reads in place of a modem. The 7 data bits and even parity, which a
 * pseudo-terminal does not keep, are checked only on the plain value. The last test joins the
 * dialer, the port settings and the device, with just the clock and the console replaced.
 */
#include "dialer/serial_line.h"

#include <gtest/gtest.h>

#include "dialer/dialer.h"
#include "dialer/pty_pair.h"
#include "dialer/test_twins.h"
#include "services/base/settings.h"

namespace meridock {
namespace {

using testing::PtyPair;

TEST(SerialDevice, AsksForThreeHundredBaudSevenBitsEvenParityOneStopBit) {
    termios current{};
    cfsetspeed(&current, B9600);
    // The flags start out against what the modem needs, so that clearing is tested as well as
    // setting. The CS8 bits include those of CS7, so the size must be cleared before CS7 is set.
    // HUPCL shows that a flag the function does not touch survives.
    current.c_cflag |= CS8 | PARODD | CSTOPB | CRTSCTS | HUPCL;
    current.c_iflag |= IXON | IXOFF | ICRNL;
    current.c_lflag |= ICANON | ECHO | ISIG;
    current.c_oflag |= OPOST | ONLCR;
    termios set = modemLineSettings(current);
    EXPECT_EQ(cfgetospeed(&set), B300);
    EXPECT_EQ(cfgetispeed(&set), B300);
    EXPECT_EQ(set.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), static_cast<tcflag_t>(CS7 | PARENB))
        << "7 bits, even parity, 1 stop bit";
    EXPECT_FALSE(set.c_cflag & CRTSCTS) << "no hardware flow control";
    EXPECT_TRUE(set.c_cflag & CLOCAL) << "the carrier is not waited for";
    EXPECT_TRUE(set.c_cflag & HUPCL) << "hang-up on close as the device had it";
    EXPECT_FALSE(set.c_iflag & (IXON | IXOFF | ICRNL)) << "no software flow control";
    EXPECT_FALSE(set.c_lflag & (ICANON | ECHO | ISIG)) << "raw bytes";
    EXPECT_FALSE(set.c_oflag & OPOST) << "a carriage return goes out as it is";
}

TEST(SerialDevice, SetsTheLineWhereAPseudoTerminalAllows) {
    PtyPair modem;
    std::unique_ptr<SerialLine> line = openSerialDevice(modem.slavePath());
    ASSERT_NE(line, nullptr);

    termios set = modem.slaveSettings();
    EXPECT_EQ(cfgetospeed(&set), B300);
    EXPECT_EQ(cfgetispeed(&set), B300);
    EXPECT_TRUE(set.c_cflag & CLOCAL);
    EXPECT_FALSE(set.c_cflag & CRTSCTS);
    EXPECT_FALSE(set.c_iflag & (IXON | IXOFF));
    EXPECT_FALSE(set.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(set.c_oflag & OPOST);
}

// A pseudo-terminal keeps 8 bits without parity whatever is asked; from the
// second opening on the C library reports the line settings as refused. The
// device is there all the same, every time it is dialed.
TEST(SerialDevice, PseudoTerminalOpensAgainAfterTheFirstDial) {
    PtyPair modem;
    for (int dial = 1; dial <= 3; ++dial) {
        // The line is closed at the end of each pass while the pair keeps its own slave descriptor
        // open, so the next opening meets the settings the last one left.
        std::unique_ptr<SerialLine> line = openSerialDevice(modem.slavePath());
        EXPECT_NE(line, nullptr) << "opening " << dial;
    }
}

TEST(SerialDevice, SendsBytesUnchanged) {
    PtyPair modem;
    {
        // Leaving this block drains and closes the line; the pair's own slave descriptor stays
        // open, so the bytes can still be read from the master.
        std::unique_ptr<SerialLine> line = openSerialDevice(modem.slavePath());
        ASSERT_NE(line, nullptr);
        for (char c : std::string_view("ATDT123\r\n")) line->send(c);
    }
    EXPECT_EQ(modem.read("\n"), "ATDT123\r\n");
}

TEST(SerialDevice, DeviceThatCannotBeOpenedOrSetIsNoLine) {
    EXPECT_EQ(openSerialDevice("/nonexistent/ttyS9"), nullptr);
    EXPECT_EQ(openSerialDevice("/dev/null"), nullptr) << "not a serial line";
    EXPECT_EQ(openSerialDevice(""), nullptr);
}

// The dialer on a pseudo-terminal named as COM2, with a counting clock.
TEST(SerialDevice, DialerSendsItsCommandsThroughTheDevice) {
    PtyPair modem;
    Settings settings = Settings::parse("COM2=" + modem.slavePath() + "\n");
    testing::CountingPacer clock;
    // The bytes go to the pseudo-terminal and not into this record, so the console's byte counts
    // stay 0 and only the event texts are compared.
    testing::LineRecord unused;
    testing::RecordingConsole console(clock, unused);
    std::vector<std::string> arguments = {"2", "9,123"};
    runTelrig(
        arguments, [&](int port) { return openComPort(port, settings); }, clock, console);

    EXPECT_EQ(modem.read("ATH\r"), "ATDT9 123\rATH\r");
    // A wrong count ends the test here, because the events are indexed next.
    ASSERT_EQ(console.events.size(), 2u);
    EXPECT_EQ(console.events[0].what,
              "Dialed ATDT9,123 via port #2.  Pick up phone and press a key..");
    EXPECT_EQ(console.events[1].what, "<key>");
}

}  // namespace
}  // namespace meridock
