#include "dialer/dialer.h"

#include <gtest/gtest.h>

#include <set>

#include "dialer/test_twins.h"
#include "services/base/settings.h"

namespace meridock {
namespace {

using testing::ConsoleEvent;
using testing::CountingPacer;
using testing::LineRecord;
using testing::RecordingConsole;
using testing::RecordingLine;
using testing::SentByte;

constexpr std::string_view kPickUp = ".  Pick up phone and press a key..";

// The dialer on its twins: ports 1-4 exist unless taken away.
struct Dialer {
    // The console keeps references to the clock and the line record, so both are declared before
    // it and outlive it.
    CountingPacer clock;
    LineRecord line;
    RecordingConsole console{clock, line};
    std::set<int> existingPorts{1, 2, 3, 4};
    std::vector<int> portsAsked;

    void run(std::vector<std::string> arguments) {
        PortOpener open = [this](int port) -> std::unique_ptr<SerialLine> {
            portsAsked.push_back(port);
            if (!existingPorts.contains(port)) return nullptr;
            // The line writes into the record owned by this struct, so the bytes and the closed
            // flag can still be read after runTelrig has let the line go.
            return std::make_unique<RecordingLine>(line, clock);
        };
        runTelrig(arguments, open, clock, console);
    }
};

TEST(Telrig, DialsWaitsForAKeyAndHangsUp) {
    Dialer dialer;
    dialer.run({"2", "123"});

    EXPECT_EQ(dialer.portsAsked, std::vector<int>{2});
    EXPECT_EQ(dialer.line.bytes(), "ATDT123\rATH\r");
    // Each of the eight dial characters is followed by 100 ms, which ends at 800; a further 2000
    // ms pause brings the clock to 2800, where the hang-up starts in steps of 8 ms.
    std::vector<SentByte> expected = {
        {'A', 0},   {'T', 100},  {'D', 200},  {'T', 300},  {'1', 400},  {'2', 500},
        {'3', 600}, {'\r', 700}, {'A', 2800}, {'T', 2808}, {'H', 2816}, {'\r', 2824},
    };
    EXPECT_EQ(dialer.line.sent, expected);
    // Both events come at 2800 with 8 bytes sent: the message waits for the whole dial command,
    // and no hang-up byte goes out before the key.
    std::vector<ConsoleEvent> events = {
        {"Dialed ATDT123 via port #2.  Pick up phone and press a key..", 2800, 8},
        {"<key>", 2800, 8},
    };
    EXPECT_EQ(dialer.console.events, events);
    EXPECT_EQ(dialer.clock.now, 2832) << "8 ms after the last hang-up character";
    EXPECT_TRUE(dialer.line.closed);
}

TEST(Telrig, CommaPausesAndSendsASpace) {
    Dialer dialer;
    dialer.run({"1", "9,123"});

    EXPECT_EQ(dialer.line.bytes(), "ATDT9 123\rATH\r");
    // 1.5 s before the space, 100 ms after it, as after every character.
    EXPECT_EQ(dialer.line.sent[4], (SentByte{'9', 400}));
    EXPECT_EQ(dialer.line.sent[5], (SentByte{' ', 2000}));
    EXPECT_EQ(dialer.line.sent[6], (SentByte{'1', 2100}));
    EXPECT_EQ(dialer.line.sent[9], (SentByte{'\r', 2400}));
    // Five characters, the comma's 1500, then the space, three digits and the carriage return, and
    // the 2000 after the command: 5 + 1 + 5 + 1 = 12. The hang-up's pauses come later and are left
    // out.
    std::vector<int> dialPauses(dialer.clock.pauses.begin(), dialer.clock.pauses.begin() + 12);
    EXPECT_EQ(dialPauses,
              (std::vector<int>{100, 100, 100, 100, 100, 1500, 100, 100, 100, 100, 100, 2000}));
    EXPECT_EQ(dialer.console.events.front().what,
              "Dialed ATDT9,123 via port #1" + std::string(kPickUp))
        << "the line shows the command as given";
}

TEST(Telrig, OnlyExactlyTwoWordsDoAnything) {
    struct Case {
        std::vector<std::string> arguments;
        bool dials;
    };
    const Case cases[] = {
        {{}, false},
        {{"2"}, false},
        {{"2", "123", "4"}, false},
        {{"", ""}, false},
        {{"  "}, false},
        {{"2", "13125550199  "}, true},  // the main program's padded digits
        {{"2 123"}, true},               // one argument holding both words
        {{"", "2", "", "123", ""}, true},
        {{"2 123 4"}, false},
    };
    for (const Case& c : cases) {
        Dialer dialer;
        dialer.run(c.arguments);
        std::string shown = ::testing::PrintToString(c.arguments);
        if (c.dials) {
            EXPECT_EQ(dialer.portsAsked, std::vector<int>{2}) << shown;
            EXPECT_FALSE(dialer.line.bytes().empty()) << shown;
        } else {
            // The words are counted before the port is opened, so a wrong count does not even ask
            // for a port.
            EXPECT_TRUE(dialer.portsAsked.empty()) << shown;
            EXPECT_TRUE(dialer.console.events.empty()) << shown;
            EXPECT_TRUE(dialer.clock.pauses.empty()) << shown;
        }
    }
}

TEST(Telrig, PortComesFromTheFirstCharacterOfTheFirstWord) {
    struct Case {
        std::string word;
        int port;
    };
    // The port is the character's code less that of '0', so "A" gives 65 - 48 = 17.
    const Case cases[] = {{"3", 3}, {"4xyz", 4}, {"1234567", 1}, {"0", 0}, {"5", 5}, {"A", 17}};
    for (const Case& c : cases) {
        Dialer dialer;
        dialer.run({c.word, "123"});
        EXPECT_EQ(dialer.portsAsked, std::vector<int>{c.port}) << c.word;
    }
}

TEST(Telrig, MissingPortIsReportedUntilAKeyAndNothingIsSent) {
    // Ports 5, 0 and 17 are not in the set and 3 is taken out below; 17 turns into the word "A".
    for (int port : {5, 0, 17, 3}) {
        Dialer dialer;
        dialer.existingPorts.erase(3);
        std::string word(1, static_cast<char>('0' + port));
        dialer.run({word, "123"});
        std::vector<ConsoleEvent> events = {
            {"Port #" + std::to_string(port) + " does not exist.", 0, 0}, {"<key>", 0, 0}};
        EXPECT_EQ(dialer.console.events, events) << port;
        EXPECT_TRUE(dialer.line.sent.empty()) << port;
        EXPECT_TRUE(dialer.clock.pauses.empty()) << port;
    }
}

TEST(Telrig, LongNumbersAreCutToATwentyCharacterCommand) {
    struct Case {
        std::string number;
        std::string sent;
        std::string shown;
    };
    // "ATDT" takes 4 of the 20 characters: 15 digits leave room for the carriage return, 16 fill
    // the command, and of 20 digits the last 4 are dropped.
    const Case cases[] = {
        {"123456789012345", "ATDT123456789012345\r", "ATDT123456789012345"},
        {"1234567890123456", "ATDT1234567890123456", "ATDT1234567890123456"},
        {"12345678901234567890", "ATDT1234567890123456", "ATDT1234567890123456"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialCommand(c.number), c.sent) << c.number;
        Dialer dialer;
        dialer.run({"4", c.number});
        EXPECT_EQ(dialer.line.bytes(), c.sent + "ATH\r") << c.number;
        EXPECT_EQ(dialer.console.events.front().what,
                  "Dialed " + c.shown + " via port #4" + std::string(kPickUp));
    }
}

TEST(OpenComPort, OnlyComOneToFourWithADeviceThatCanBeSet) {
    // /dev/null can be opened but is not a terminal, so its line settings cannot be read.
    Settings settings = Settings::parse(
        "COM1=/nonexistent/ttyS0\nCOM2=/dev/null\nCOM5=/dev/null\nCOM0=/dev/null\n");
    EXPECT_EQ(openComPort(1, settings), nullptr) << "no such device";
    EXPECT_EQ(openComPort(2, settings), nullptr) << "not a serial line";
    EXPECT_EQ(openComPort(5, settings), nullptr) << "outside 1-4";
    EXPECT_EQ(openComPort(0, settings), nullptr) << "outside 1-4";
}

}  // namespace
}  // namespace meridock
