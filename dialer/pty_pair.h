#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace meridock::testing {

// A pseudo-terminal pair for tests: the slave stands in for a serial device
// or a terminal, the test works the master side.
class PtyPair {
  public:
    PtyPair() {
        char name[256];
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        slavePath_ = name;
    }
    ~PtyPair() {
        closeSlave();
        close(master_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }
    const std::string& slavePath() const { return slavePath_; }
    // The test's own slave descriptor closed (a program under test holds its own).
    void closeSlave() {
        if (slave_ >= 0) close(slave_);
        slave_ = -1;
    }

    termios slaveSettings() const {
        termios settings{};
        tcgetattr(master_, &settings);  // on a master: the slave's settings
        return settings;
    }

    void type(std::string_view bytes) const {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("write to pty failed");
    }

    // What has arrived, reading until the text holds `until` (or, when empty,
    // until a quiet spell) or the patience runs out. Never used to measure.
    std::string read(std::string_view until = {},
                     std::chrono::milliseconds patience = std::chrono::seconds(20)) {
        auto giveUp = std::chrono::steady_clock::now() + patience;
        while (until.empty() || received_.find(until) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd waiting{master_, POLLIN, 0};
            int wait = until.empty() ? 200 : static_cast<int>(left.count());
            if (poll(&waiting, 1, wait) != 1) {
                if (until.empty()) break;
                continue;
            }
            char buffer[256];
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;  // EIO: every slave descriptor is closed
            received_.append(buffer, static_cast<size_t>(n));
        }
        return received_;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string received_;
};

}  // namespace meridock::testing
