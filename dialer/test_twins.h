#pragma once
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "dialer/console.h"
#include "dialer/pacer.h"
#include "dialer/serial_line.h"

namespace meridock::testing {

// Stand-ins for the dialer's seams in tests: a clock that only counts the
// pauses asked of it, a serial line and a console that note what happened
// and when (in milliseconds of that clock).
struct CountingPacer : Pacer {
    std::vector<int> pauses;
    int now = 0;
    void pause(std::chrono::milliseconds duration) override {
        pauses.push_back(static_cast<int>(duration.count()));
        now += static_cast<int>(duration.count());
    }
};

struct SentByte {
    char byte;
    int at;
    friend bool operator==(const SentByte&, const SentByte&) = default;
    friend std::ostream& operator<<(std::ostream& out, const SentByte& s) {
        return out << "byte " << static_cast<int>(static_cast<unsigned char>(s.byte)) << " at "
                   << s.at;
    }
};

struct LineRecord {
    std::vector<SentByte> sent;
    bool closed = false;
    std::string bytes() const {
        std::string out;
        for (const SentByte& s : sent) out += s.byte;
        return out;
    }
};

class RecordingLine : public SerialLine {
  public:
    RecordingLine(LineRecord& record, const CountingPacer& clock)
        : record_(record), clock_(clock) {}
    ~RecordingLine() override { record_.closed = true; }
    void send(char byte) override { record_.sent.push_back({byte, clock_.now}); }

  private:
    LineRecord& record_;
    const CountingPacer& clock_;
};

// What the console was asked to do: a line (its text) or a key wait ("<key>"),
// with the clock time and the number of bytes sent on the line until then.
struct ConsoleEvent {
    std::string what;
    int at;
    size_t bytesSent;
    friend bool operator==(const ConsoleEvent&, const ConsoleEvent&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ConsoleEvent& e) {
        return out << '"' << e.what << "\" at " << e.at << " after " << e.bytesSent << " bytes";
    }
};

class RecordingConsole : public Console {
  public:
    RecordingConsole(const CountingPacer& clock, const LineRecord& line)
        : clock_(clock), line_(line) {}
    std::vector<ConsoleEvent> events;
    void writeLine(std::string_view text) override { note(std::string(text)); }
    void waitForKey() override { note("<key>"); }

  private:
    void note(std::string what) {
        events.push_back({std::move(what), clock_.now, line_.sent.size()});
    }
    const CountingPacer& clock_;
    const LineRecord& line_;
};

}  // namespace meridock::testing
