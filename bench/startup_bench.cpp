// Start-up of the main program on a client file of 100,000 records, with a
// blank-name first client for the tidying step to remove every time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_office.h"
#include "office/client_record.h"
#include "main/main_program.h"
#include "main/main_screens.h"
#include "services/files/indexed_file.h"
#include "services/screen/scripted_backend.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

namespace fs = std::filesystem;
constexpr int kClients = 100000;

ClientRecord client(std::string_view key, std::string_view name) {
    ClientRecord r;
    r.set(client::kSortKey, key);
    r.set(client::kName, name);
    r.set(client::kAddress1, "12 Harbour Road");
    r.set(client::kCity, "Lakeview");
    return r;
}

// The client file made by the file service, filled in one transaction.
void writeClientFile() {
    std::vector<std::string> records;
    for (int n = 0; n < kClients; ++n) {
        char key[21];
        std::snprintf(key, sizeof key, "CLIENT %06d", n);
        records.push_back(client(key, std::string("Client ") + key).bytes);
    }
    fillIndexedFile("MERIDOCK.DAT", client::kLength, records);
}

// The blank-name client with the lowest key, which start-up removes.
void addLeftOver() {
    IndexedFile file("MERIDOCK.DAT", kDefaults, client::kLength);
    if (!file.openUpdate().ok() || !file.write(client("AAAA", "").bytes).ok() || !file.close().ok())
        throw std::runtime_error("cannot add the left-over client");
}

// A temporary office folder, the current directory for the whole run.
struct Office {
    fs::path folder = fs::temp_directory_path() / ("meridock-bench-" + std::to_string(getpid()));
    Office() {
        fs::create_directories(folder);
        fs::current_path(folder);
        std::FILE* config = std::fopen("MERIDOCK.CFG", "wb");
        std::fputs("PRINTER........\r\n", config);
        std::fclose(config);
        writeClientFile();
    }
    ~Office() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Office& office() {
    static Office theOffice;
    return theOffice;
}

// In process, on the scripted backend: from the start to the main menu
// waiting for its first key (where the keys run out).
void BM_StartUpToMainMenu(benchmark::State& state) {
    office();
    for (auto _ : state) {
        state.PauseTiming();
        addLeftOver();
        BenchServices s;
        registerMainScreens(s.programs);
        state.ResumeTiming();
        try {
            runMainProgram(s.services);
        } catch (const KeysExhausted&) {
        }
    }
}
BENCHMARK(BM_StartUpToMainMenu)->Unit(benchmark::kMillisecond);

fs::path meridockProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "meridock";
}

// The whole process in an 80 x 25 pseudo-terminal: start-up, the main menu,
// "X" (typed before the program starts), the closing notice and the exit.
void BM_WholeProcessToMainMenuAndExit(benchmark::State& state) {
    office();
    const std::string program = meridockProgram().string();
    for (auto _ : state) {
        state.PauseTiming();
        addLeftOver();
        state.ResumeTiming();
        struct winsize size {};
        size.ws_row = 25;
        size.ws_col = 80;
        struct termios raw {};
        cfmakeraw(&raw);
        int master = -1;
        pid_t child = forkpty(&master, nullptr, &raw, &size);
        if (child == 0) {
            setenv("TERM", "xterm-256color", 1);
            execl(program.c_str(), program.c_str(), nullptr);
            _exit(127);
        }
        if (write(master, "x", 1) != 1) state.SkipWithError("cannot type into the terminal");
        char buffer[65536];
        while (true) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0 || (n < 0 && errno == EINTR)) continue;
            break;  // EIO: the program has ended
        }
        int status = 0;
        waitpid(child, &status, 0);
        close(master);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("meridock failed");
    }
}
BENCHMARK(BM_WholeProcessToMainMenuAndExit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridock

BENCHMARK_MAIN();
