// The terminal writer into a pseudo-terminal (what the terminal backend does
// on every present), and one child program run from spawn to cells.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "services/base/settings.h"
#include "services/programs/pty_runner.h"
#include "services/screen/screen.h"
#include "services/screen/scripted_backend.h"
#include "services/terminal/terminal_writer.h"

namespace meridock {
namespace {

// A pseudo-terminal whose far side is read and thrown away, as a terminal
// emulator would read it.
class DrainedPty {
public:
    DrainedPty() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        reader_ = std::thread([this] {
            char buffer[65536];
            while (!stop_) {
                pollfd in{master_, POLLIN, 0};
                if (poll(&in, 1, 20) > 0 && read(master_, buffer, sizeof buffer) <= 0) break;
            }
        });
    }
    ~DrainedPty() {
        stop_ = true;
        reader_.join();
        close(slave_);
        close(master_);
    }
    void write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(slave_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) throw std::runtime_error("write to pty failed");
            done += static_cast<size_t>(n);
        }
    }

private:
    int master_ = -1, slave_ = -1;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// A screen of the kind the system shows: a framed box in one colour, text
// in others, a status line.
ScreenModel sampleScreen() {
    ScreenModel model;
    for (int line = 1; line <= kScreenLines; ++line)
        for (int column = 1; column <= kScreenColumns; ++column) {
            Cell& c = model.at(line, column);
            bool frame = line >= 4 && line <= 17 && column >= 8 && column <= 73;
            bool edge = frame && (line == 4 || line == 17 || column == 8 || column == 73);
            c.character = edge ? (line == 4 || line == 17 ? 0xCD : 0xBA)
                               : static_cast<uint8_t>('A' + (line * 7 + column) % 26);
            c.attribute = frame ? 0x1F : line == 25 ? 0x4E : (column % 20 < 10 ? 0x0F : 0x07);
        }
    model.cursor = {25, 80};
    return model;
}

void BM_FullRedraw(benchmark::State& state) {
    DrainedPty pty;
    TerminalWriter writer;
    ScreenModel model = sampleScreen();
    size_t bytes = 0;
    for (auto _ : state) {
        writer.invalidate();
        std::string out = writer.update(model);
        pty.write(out);
        bytes = out.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRedraw);

void BM_OneCellChange(benchmark::State& state) {
    DrainedPty pty;
    TerminalWriter writer;
    ScreenModel model = sampleScreen();
    pty.write(writer.update(model));
    size_t bytes = 0;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        model.at(10, 40) = Cell{static_cast<uint8_t>(flip ? 0xFB : ' '), 0x1F};
        ScreenModel shown = model;  // the backend keeps a copy of what it presents
        benchmark::DoNotOptimize(shown);
        std::string out = writer.update(shown);
        pty.write(out);
        bytes = out.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneCellChange);

void BM_ChildRunSpawnToCells(benchmark::State& state) {
    const Settings settings;
    ScriptedBackend backend;
    Screen screen(backend, settings);
    for (auto _ : state) {
        runInPseudoTerminal(
            screen, {"/bin/sh", "-c",
                     "printf '\\033[5;10H\\033[1;33;44m\\342\\225\\224\\342\\225\\220\\033[0m'"});
        if (screen.model().at(5, 10).character != 0xC9) state.SkipWithError("cells not drawn");
    }
}
BENCHMARK(BM_ChildRunSpawnToCells)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridock

BENCHMARK_MAIN();
