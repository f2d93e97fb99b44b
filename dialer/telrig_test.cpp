// The telrig program itself, run as the main program runs it: its terminal a
// pseudo-terminal, the modem another one named in SCRNCTRL.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "clients/dialer_front_end.h"
#include "dialer/pty_pair.h"
#include "office/configuration.h"
#include "office/data_files.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/testing.h"

namespace meridock {
namespace {

using testing::OfficeFolder;
using testing::PtyPair;

constexpr const char* kTelrig = MERIDOCK_PROGRAM_DIR "/telrig";

class TelrigProgram {
  public:
    explicit TelrigProgram(std::vector<std::string> arguments) {
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            dup2(terminal.slave(), STDIN_FILENO);
            dup2(terminal.slave(), STDOUT_FILENO);
            dup2(terminal.slave(), STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>("telrig")};
            for (std::string& a : arguments) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(kTelrig, argv.data());
            _exit(127);
        }
    }
    // Exit status of the program.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    PtyPair terminal;

  private:
    pid_t pid_ = -1;
};

TEST(TelrigProgram, DialsThroughComTwoAndHangsUpAfterAKey) {
    OfficeFolder office;
    PtyPair modem;
    office.write("SCRNCTRL", "COM2=" + modem.slavePath() + "\n");

    TelrigProgram telrig({"2", "123"});
    std::string shown = telrig.terminal.read("\n");
    EXPECT_EQ(shown, "Dialed ATDT123 via port #2.  Pick up phone and press a key..\r\n");
    EXPECT_EQ(modem.read("\r"), "ATDT123\r");
    EXPECT_EQ(modem.read(), "ATDT123\r") << "no hang-up before the key";

    telrig.terminal.type(" ");
    EXPECT_EQ(telrig.wait(), 0);
    EXPECT_EQ(modem.read("ATH\r"), "ATDT123\rATH\r");
    EXPECT_EQ(telrig.terminal.read(), shown) << "the key is not echoed";
    termios line = modem.slaveSettings();
    EXPECT_EQ(cfgetospeed(&line), B300) << "the line was set";
}

TEST(TelrigProgram, NoOutputWithoutExactlyTwoWords) {
    OfficeFolder office;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"2"}, {"2", "123", "9"}}) {
        TelrigProgram telrig(arguments);
        EXPECT_EQ(telrig.wait(), 0);
        EXPECT_EQ(telrig.terminal.read(), "") << arguments.size() << " words";
    }
}

TEST(TelrigProgram, PortThatDoesNotExistIsReportedUntilAKey) {
    OfficeFolder office;
    office.write("SCRNCTRL", "COM3=" + (office.path() / "no-such-device").string() + "\n");
    for (const char* port : {"5", "3"}) {
        TelrigProgram telrig({port, "123"});
        const std::string report = "Port #" + std::string(port) + " does not exist.\r\n";
        EXPECT_EQ(telrig.terminal.read("\n"), report);
        telrig.terminal.type(" ");
        EXPECT_EQ(telrig.wait(), 0);
        EXPECT_EQ(telrig.terminal.read(), report) << "the key is not echoed";
    }
}

// The front end as F5 runs it, for John Smith with a home phone, with COM2
// standing for the given device and MODEM PORT set to 2; one key typed.
struct FrontEndOffice {
    explicit FrontEndOffice(const std::string& com2Device) {
        office.write("SCRNCTRL", "COM2=" + com2Device + "\n");
        s.programs.setProgramDirectory(MERIDOCK_PROGRAM_DIR);
        state.config.lines[13].replace(16, 1, "2");
        EXPECT_TRUE(state.files.open().ok());
        client.set(client::kName, "John Smith");
        client.set(client::kHomePhone, "555-0199");
    }
    ~FrontEndOffice() { state.files.close(); }

    OfficeFolder office;
    testing::ScriptedServices s{" "};
    MainState state{s.services};
    ClientRecord client;
};

// F5 on a client: the front end starts the real telrig in the program
// runner's pseudo-terminal, whose output lands on the screen below the
// calling window, and the key goes to telrig.
TEST(TelrigProgram, StartedByTheFrontEnd) {
    PtyPair modem;
    FrontEndOffice f(modem.slavePath());
    dialClient(f.state, f.client);
    EXPECT_EQ(modem.read("ATH\r"), "ATDT5550199\rATH\r");
    EXPECT_EQ(f.s.line(5).substr(12, 55),
              "\xBA  You are calling.. John Smith                       \xBA");
    EXPECT_EQ(f.s.line(12),
              padRight("Dialed ATDT5550199 via port #2.  Pick up phone and press a key..", 80));
    EXPECT_EQ(f.s.backend.keysLeft(), 0u) << "the key went to telrig";
    EXPECT_TRUE(f.state.files.clients.isOpen());
}

// From F5 the report of a missing port stays under the calling window until
// the user has read it and pressed a key; the form would hide it at once.
TEST(TelrigProgram, MissingPortFromTheFrontEndStaysUntilAKey) {
    FrontEndOffice f("/nonexistent/no-such-device");
    dialClient(f.state, f.client);
    EXPECT_EQ(f.s.line(12), padRight("Port #2 does not exist.", 80));
    EXPECT_EQ(f.s.backend.keysLeft(), 0u) << "the key went to telrig";
}

}  // namespace
}  // namespace meridock
