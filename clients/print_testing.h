#pragma once
// Test helpers for the print runs: an office with clients, the configuration
// values at hand, TINTLIST standing in, and the printer jobs of PRINTOUT/
// (where every job goes by default) read back and compared with fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "clients/client_office_testing.h"
#include "clients/client_screens.h"
#include "clients/print_runs.h"
#include "clients/tag_table.h"
#include "main/configuration.h"
#include "main/main_state.h"
#include "services/scripted_backend.h"
#include "services/testing.h"

namespace meridock::testing {

// A printer job made readable: every CR as "<CR>", every FF as "<FF>", line
// feeds as they are. Nothing else is changed, so equal texts mean equal bytes.
inline std::string readableJob(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\r')
            out += "<CR>";
        else if (c == '\f')
            out += "<FF>";
        else
            out += c;
    }
    return out;
}

// A fixture of clients/fixtures, as it stands.
inline std::string fixture(std::string_view name) {
    std::ifstream in(std::filesystem::path(MERIDOCK_SOURCE_DIR) / "clients" / "fixtures" /
                         std::string(name),
                     std::ios::binary);
    EXPECT_TRUE(in.good()) << "no fixture " << name;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scripted keys, but a look at the keyboard that does not wait (the halt
// check of a run) finds none for the first `looksWithoutKey` looks, so that
// the keys queued for the questions of a run are not taken for a halt key.
class RunBackend : public ScriptedBackend {
public:
    int looksWithoutKey = 1 << 30;
    std::optional<PcKey> pollKey(int timeoutMs) override {
        if (timeoutMs == 0 && looksWithoutKey > 0) {
            --looksWithoutKey;
            return std::nullopt;
        }
        return ScriptedBackend::pollKey(timeoutMs);
    }
};

// An office for the print runs: client and memo files open, the default
// configuration, TINTLIST standing in (it writes "LISTING" on line 2).
struct PrintOffice {
    explicit PrintOffice(std::string_view keys = {}) {
        backend.type(keys);
        programs.attach(services);
        clock.setFixed(2026, 12, 22);
        registerClientScreens(programs);
        programs.registerBuiltIn("TINTLIST", [this](Services& s) -> uint8_t {
            ++listings;
            s.screen.display({2, 1}, "LISTING", {});
            return 0;
        });
        state.config = defaultConfigLines();
        state.clientFile.openUpdate();
        state.memoFile.openUpdate();
    }

    OfficeFolder folder;  // first: the current directory for the files below
    RunBackend backend;
    Screen screen{backend};
    Clock clock;
    Programs programs{screen};
    Services services{screen, programs, clock};
    MainState state{services};
    int listings = 0;  // runs of TINTLIST

    void type(std::string_view keys) { backend.type(keys); }

    void add(const ClientRecord& r) { addClient(state, r); }
    void addMemo(std::string_view sortKey, const std::vector<std::string_view>& lines) {
        testing::addMemo(state, sortKey, lines);
    }
    // Tags the clients (on file or not) in the order given, as SPACE does.
    void tag(const std::vector<ClientRecord>& clients) {
        for (const ClientRecord& r : clients) toggleTag(state, r);
    }
    // The clients put on file (and tagged, for a tagged run), then the print
    // run; true when it was still waiting for a key.
    bool runOn(void (*printRun)(MainState&, RunFor), const std::vector<ClientRecord>& clients,
               RunFor who = RunFor::Everyone) {
        for (const ClientRecord& r : clients) add(r);
        if (who == RunFor::Tagged) tag(clients);
        return runFlow([&] { printRun(state, who); });
    }

    // Sets the value (columns 17-41) of configuration line n (1-14).
    void configure(size_t n, std::string_view value) {
        state.config[n - 1].replace(16, 25, padRight(value, 25));
    }

    // Screen text: line n (80 characters), or `length` characters from a column.
    std::string line(int n) const { return screen.lineText(n); }
    std::string at(int n, int column, size_t length) const {
        return line(n).substr(column - 1, length);
    }
    uint8_t attribute(int n, int column) const { return screen.model().at(n, column).attribute; }
    std::string dump() const {
        std::string out;
        for (int n = 1; n <= kScreenLines; ++n) out += std::string(trimRight(line(n))) + '\n';
        return out;
    }

    // The bytes of printer job n (1, 2, ...); empty when there is none.
    static std::string jobName(int n) {
        char name[32];
        std::snprintf(name, sizeof name, "PRINTOUT/JOB%04d.PRN", n);
        return name;
    }
    std::string job(int n = 1) const { return folder.read(jobName(n)); }
    bool hasJob(int n = 1) const { return folder.exists(jobName(n)); }
    std::string readableJobText(int n = 1) const { return readableJob(job(n)); }
};

}  // namespace meridock::testing
