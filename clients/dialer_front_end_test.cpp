#include "clients/dialer_front_end.h"

#include <gtest/gtest.h>

#include "office/client_record.h"
#include "office/configuration.h"
#include "office/data_files.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

using testing::OfficeFolder;
using testing::ScriptedServices;

constexpr uint8_t kBrightWhiteOnBlack = 0x0F;
constexpr uint8_t kBrightWhiteOnBlue = 0x1F;

ClientRecord individual(std::string_view name, std::string_view home, std::string_view work) {
    ClientRecord r;
    r.set(client::kSortKey, "SMITH JOHN");
    r.set(client::kName, name);
    r.set(client::kHomePhone, home);
    r.set(client::kWorkPhone, work);
    return r;
}

ClientRecord company(std::string_view name, std::string_view phone) {
    ClientRecord r;
    r.set(client::kSortKey, "ACME");
    r.set(client::kName, name);
    r.set(client::kWorkPhone, phone);
    r.set(client::kRecordType, "CO");
    return r;
}

// What the stand-in for TELRIG saw when it was run.
struct TelrigRun {
    std::string commandLine;
    bool clientFileOpen;
    bool memoFileOpen;
    std::array<std::string, 25> screen;
    std::array<uint8_t, 80 * 25> attributes;
};

class DialerFrontEnd : public ::testing::Test {
protected:
    DialerFrontEnd() {
        EXPECT_TRUE(state.files.open().ok());
        s.programs.registerBuiltIn("TELRIG", [this](Services& services) -> uint8_t {
            TelrigRun run{services.programs.commandLine(),
                          state.files.clients.isOpen(),
                          state.files.memos.isOpen(),
                          {},
                          {}};
            for (int n = 1; n <= 25; ++n) run.screen[n - 1] = s.line(n);
            for (int cell = 0; cell < kScreenCells; ++cell)
                run.attributes[cell] = s.screen.model().cells[cell].attribute;
            runs.push_back(run);
            return 0;
        });
    }
    ~DialerFrontEnd() override { state.files.close(); }

    void setModemPort(std::string_view value) {
        state.config.lines[13].replace(16, 25, padRight(value, 25));
    }
    // Dials the client with the keys given; the keys must be enough.
    void dial(const ClientRecord& client, std::string_view keys = {}) {
        s.backend.type(keys);
        dialClient(state, client);
        EXPECT_EQ(s.backend.keysLeft(), 0u) << "every key taken";
    }
    std::string dialedCommand(const ClientRecord& client, std::string_view keys = {}) {
        runs.clear();
        dial(client, keys);
        return runs.size() == 1 ? runs[0].commandLine : "(" + std::to_string(runs.size()) + " runs)";
    }

    OfficeFolder office;
    ScriptedServices s;
    MainState state{s.services};
    std::vector<TelrigRun> runs;
};

TEST_F(DialerFrontEnd, DigitsFromThePhoneField) {
    setModemPort("2");
    struct Case {
        std::string_view phone;
        std::string_view digits;
    };
    const Case cases[] = {
        {"312-555-0199", "13125550199  "},
        {"555-0199", "5550199      "},
        {"1 8005550199", "18005550199  "},
        {"(312)5550199", "13125550199  "},
        {"312.555.0199", "13125550199  "},
        {"1-312-555-01", "131255501    "},   // a leading 1 is dropped before counting
        {"555-0199 x1", "155501991    "},  // eight digits in all
    };
    for (const Case& c : cases) {
        std::string line = dialedCommand(company("Acme Insurance", c.phone));
        EXPECT_EQ(line, "TELRIG 2 " + std::string(c.digits)) << c.phone;
    }
}

TEST_F(DialerFrontEnd, AClientWithoutANumberIsToldSoAndNothingIsDialed) {
    setModemPort("2");
    const struct {
        ClientRecord client;
        std::string_view choice;  // the keys before the message
    } cases[] = {
        {individual("John Smith", "", ""), ""},
        {company("Acme Insurance", "none"), ""},
        {company("Acme Insurance", "1"), ""},  // the long-distance 1 alone
        {individual("John Smith", "none", "555-0202"), "H"},
    };
    for (const auto& c : cases) {
        runs.clear();
        s.backend.type(c.choice);
        EXPECT_THROW(dialClient(state, c.client), KeysExhausted) << "waits for a key";
        EXPECT_EQ(trimRight(s.line(25).substr(17)), "This client has no phone number to dial.");
        EXPECT_EQ(s.attribute(25, 18), kBrightWhiteOnBlack);

        for (std::string_view answer : {"<Enter>", "<Esc>"}) {
            dial(c.client, std::string(c.choice) + std::string(answer));
            EXPECT_EQ(s.line(25), std::string(80, ' ')) << answer;
        }
        EXPECT_TRUE(runs.empty()) << "nothing is sent to the modem";
        EXPECT_TRUE(state.files.isOpen());
    }
}

TEST_F(DialerFrontEnd, CommandLineForPortTwoIsTwentyTwoCharacters) {
    setModemPort("2");
    std::string line = dialedCommand(individual("John Smith", "312-555-0199", ""));
    EXPECT_EQ(line, "TELRIG 2 13125550199  ");
    EXPECT_EQ(line.size(), 22u);
}

TEST_F(DialerFrontEnd, CallingWindowWhileTelrigRunsAndDataFilesClosed) {
    setModemPort("1");
    dial(individual("John Smith", "312-555-0199", ""));
    ASSERT_EQ(runs.size(), 1u);
    const TelrigRun& run = runs[0];
    EXPECT_FALSE(run.clientFileOpen);
    EXPECT_FALSE(run.memoFileOpen);
    EXPECT_TRUE(state.files.clients.isOpen()) << "opened again afterwards";
    EXPECT_TRUE(state.files.memos.isOpen());

    const std::string blank(80, ' ');
    const std::string frame(53, '\xCD');
    const std::string window[7] = {
        "\xC9" + frame + "\xBB",
        "\xBA" + padRight("  You are calling.. " + padRight("John Smith", 30), 53) + "\xBA",
        "\xBA" + padRight("  Using phone #.... 13125550199  ", 53) + "\xBA",
        "\xBA" + std::string(53, ' ') + "\xBA",
        "\xBA  PICK UP phone when ringing starts and Hit SpaceBar.\xBA",
        "\xBA       Hit ANY other KEY to stop dialing process.    \xBA",
        "\xC8" + frame + "\xBC",
    };
    for (int n = 1; n <= 25; ++n) {
        std::string expected = blank;
        if (n >= 4 && n <= 10) expected.replace(12, 55, window[n - 4]);
        EXPECT_EQ(run.screen[n - 1], expected) << "line " << n;
    }
    for (int line = 4; line <= 10; ++line)
        for (int column = 13; column <= 67; ++column)
            EXPECT_EQ(run.attributes[(line - 1) * 80 + column - 1], kBrightWhiteOnBlack)
                << line << "," << column;
}

TEST_F(DialerFrontEnd, OnePhoneOrACompanyDialsWithoutAsking) {
    setModemPort("3");
    // No keys are scripted: a question would run out of keys.
    EXPECT_EQ(dialedCommand(individual("John Smith", "555-0101", "")), "TELRIG 3 5550101      ");
    EXPECT_EQ(dialedCommand(individual("John Smith", "", "555-0202")), "TELRIG 3 5550202      ");
    ClientRecord both = company("Acme Insurance", "555-0303");
    both.set(client::kHomePhone, "555-0404");
    EXPECT_EQ(dialedCommand(both), "TELRIG 3 5550303      ") << "a company's telephone";
}

TEST_F(DialerFrontEnd, BothPhonesAskForHomeOrMore) {
    setModemPort("3");
    ClientRecord both = individual("John Smith", "555-0101", "555-0202");
    EXPECT_EQ(dialedCommand(both, "h"), "TELRIG 3 5550101      ");
    EXPECT_EQ(dialedCommand(both, "M"), "TELRIG 3 5550202      ");
    EXPECT_EQ(dialedCommand(both, "<Esc><F1><Enter>xq<Up>H"), "TELRIG 3 5550101      ")
        << "only H or M answers";
}

TEST_F(DialerFrontEnd, HomeOrMoreQuestionCannotBeLeftWithEsc) {
    setModemPort("3");
    s.backend.type("<Esc><Esc>");
    EXPECT_THROW(dialClient(state, individual("John Smith", "555-0101", "555-0202")),
                 KeysExhausted);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(s.line(25).substr(21, 38), "Key H for Home phone, M for More Phone");
    EXPECT_EQ(s.attribute(25, 22), kBrightWhiteOnBlue);
    EXPECT_EQ(s.attribute(25, 59), kBrightWhiteOnBlue);
}

TEST_F(DialerFrontEnd, PortQuestionKeepsTheKeyedPort) {
    ClientRecord client = individual("John Smith", "555-0101", "");
    EXPECT_EQ(dialedCommand(client, "3"), "TELRIG 3 5550101      ");
    EXPECT_EQ(state.config.value(14), padRight("3", 25));

    Configuration reloaded;
    ASSERT_TRUE(loadConfigFile(reloaded, kDefaults));
    EXPECT_EQ(reloaded.value(14), padRight("3", 25)) << "written to MERIDOCK.CFG";
    EXPECT_EQ(reloaded.lines, state.config.lines) << "the other lines written as they were";

    EXPECT_EQ(dialedCommand(client), "TELRIG 3 5550101      ") << "no question the next time";
}

TEST_F(DialerFrontEnd, PortQuestionShowsOnLineTwentyFive) {
    s.backend.type("");
    EXPECT_THROW(dialClient(state, individual("John Smith", "555-0101", "")),
                 KeysExhausted);
    std::string line = s.line(25);
    EXPECT_EQ(line.substr(7, 34), "Key COMM PORT # (1 thru 4 allowed)");
    EXPECT_EQ(line.substr(41, 28), " Any other key quits dialer.");
    EXPECT_EQ(s.attribute(25, 8), kBrightWhiteOnBlue);
    EXPECT_EQ(s.attribute(25, 69), kBrightWhiteOnBlue);
}

TEST_F(DialerFrontEnd, AnyOtherKeyAtThePortQuestionDialsNothing) {
    for (std::string_view key : {"5", "0", "<Esc>", "<F5>", "<Enter>", "a"}) {
        runs.clear();
        dial(individual("John Smith", "555-0101", ""), key);
        EXPECT_TRUE(runs.empty()) << key;
        EXPECT_EQ(s.line(25), std::string(80, ' ')) << key;
        for (int column = 1; column <= 80; ++column)
            EXPECT_EQ(s.attribute(25, column), kBrightWhiteOnBlack) << key << " " << column;
        EXPECT_TRUE(isBlank(state.config.value(14))) << key;
        EXPECT_FALSE(office.exists("MERIDOCK.CFG")) << key << ": nothing written";
        EXPECT_TRUE(state.files.clients.isOpen()) << key;
    }
}

TEST_F(DialerFrontEnd, OnlyOneToFourInTheConfigurationIsAPort) {
    struct Case {
        std::string_view value;
        bool asks;
    };
    const Case cases[] = {{"1", false}, {"4", false}, {"2 (modem)", false},
                          {"5", true},  {"0", true},  {" 2", true}, {"COM2", true}};
    for (const Case& c : cases) {
        setModemPort(c.value);
        runs.clear();
        s.backend.type(c.asks ? "x" : "");
        dialClient(state, individual("John Smith", "555-0101", ""));
        EXPECT_EQ(runs.size(), c.asks ? 0u : 1u) << c.value;
        EXPECT_EQ(s.backend.keysLeft(), 0u) << c.value;
    }
}

}  // namespace
}  // namespace meridock
