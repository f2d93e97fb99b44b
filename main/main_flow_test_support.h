#pragma once
// Shared by the main program's flow tests: a whole run of the main program on
// the scripted backend in a fresh office folder, with stand-ins for the
// programs and modules that other parts of the system provide.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "office/client_record.h"
#include "main/main_program.h"
#include "main/main_screens.h"
#include "services/files/file_hold.h"
#include "services/files/file_names.h"
#include "services/files/indexed_file.h"
#include "services/testing.h"

namespace meridock::testing {

// A module whose body the test gives.
class ProbeModule : public Module {
  public:
    explicit ProbeModule(std::function<int(Services&)> body) : body_(std::move(body)) {}
    int run(Services& services) override { return body_(services); }

  private:
    std::function<int(Services&)> body_;
};

// Whether the data files are free, i.e. the main program has closed them:
// nobody holds them open.
inline bool dataFilesFree() {
    const Settings settings;
    return !fileInUse(resolveFileName("MERIDOCK.DAT", settings)) &&
           !fileInUse(resolveFileName("MERIMEMO.DAT", settings));
}

// What a stand-in for another part of the system saw: how often it ran, and
// whether the data files were free the last time.
struct CallProbe {
    int calls = 0;
    bool filesFree = false;
    void called() {
        ++calls;
        filesFree = dataFilesFree();
    }
};

inline ClientRecord clientRecord(std::string_view sortKey, std::string_view name) {
    ClientRecord r;
    r.set(client::kSortKey, sortKey);
    r.set(client::kName, name);
    return r;
}

inline MemoRecord memoRecord(std::string_view sortKey, std::string_view firstLine) {
    MemoRecord m;
    m.set(memo::kSortKey, sortKey);
    m.set(memo::line(1), firstLine);
    return m;
}

// The keys of an indexed file in key order, each cut to its trailing spaces.
inline std::vector<std::string> keysOf(std::string_view name, size_t recordLength) {
    const Settings settings;
    IndexedFile file{std::string(name), settings, recordLength};
    std::vector<std::string> keys;
    if (!file.openUpdate().ok()) return keys;
    std::string record(recordLength, ' ');
    if (file.start(IndexedFile::Relation::NotLess, record).ok())
        while (file.readNext(record).ok()) keys.emplace_back(trimRight(record.substr(0, 20)));
    EXPECT_EQ(file.close(), status::kSuccess);
    return keys;
}

struct MainProgramRun {
    OfficeFolder office;
    ScriptedServices s;
    int exitCode = -1000;
    bool keysRanOut = false;
    int menuPaints = 0;
    int listings = 0;  // runs of TINTLIST

    explicit MainProgramRun(std::string_view keys) : s(keys) {
        registerMainScreens(s.programs);
        // Count the menu paints, painting as the system does.
        s.programs.registerBuiltIn("OPENING", [this](Services& services) -> uint8_t {
            ++menuPaints;
            paintMainMenu(services.screen);
            return 0;
        });
        s.programs.registerBuiltIn("TINTLIST", [this](Services&) -> uint8_t {
            ++listings;
            return 0;
        });
    }

    // A configuration file, so that the run starts at the main menu.
    void configured() const { office.write("MERIDOCK.CFG", "PRINTER........\r\n"); }

    void module(std::string name, std::function<int(Services&)> body) {
        s.programs.registerModule(std::move(name),
                                  [body] { return std::make_unique<ProbeModule>(body); });
    }

    void run() {
        try {
            exitCode = runMainProgram(s.services);
        } catch (const KeysExhausted&) {
            keysRanOut = true;
        }
    }

    bool showsMainMenu() const {
        return s.line(3).find("M  E  R  I  D  O  C  K") != std::string::npos;
    }
};

}  // namespace meridock::testing
