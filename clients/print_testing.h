#pragma once
// Test helpers for the print runs: an office with clients, the configuration
// values at hand, TINTLIST standing in, and the printer jobs of PRINTOUT/
// (where every job goes by default) read back and compared with fixtures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "clients/client_office_testing.h"
#include "clients/client_screens.h"
#include "clients/print_runs.h"
#include "office/tag_table.h"
#include "office/configuration.h"
#include "office/main_state.h"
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

// An office for the print runs: the client office with TINTLIST standing in
// (it writes "LISTING" on line 2), and no halt key found while a run goes
// unless a test lets the backend's looks find one.
struct PrintOffice : ClientOffice {
    explicit PrintOffice(std::string_view keys = {}) : ClientOffice(keys) {
        s.backend.looksWithoutKey = 1 << 30;
        s.programs.registerBuiltIn("TINTLIST", [this](Services& services) -> uint8_t {
            ++listings;
            services.screen.display({2, 1}, "LISTING", {});
            return 0;
        });
    }

    int listings = 0;  // runs of TINTLIST

    // Tags the clients (on file or not) in the order given, as SPACE does.
    void tag(const std::vector<ClientRecord>& clients) {
        for (const ClientRecord& r : clients) state.session.tags.toggle(r);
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
        state.config.lines[n - 1].replace(16, 25, padRight(value, 25));
    }

    std::string line(int n) const { return s.line(n); }
    uint8_t attribute(int n, int column) const { return s.attribute(n, column); }
    std::string dump() const { return s.dump(); }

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
