// Crash safety: clients added, changed, given memos and deleted through the
// forms in a child process that is killed with SIGKILL at random moments.
// After every kill the client and memo files must open, every change the
// child saw acknowledged must be in them and nothing else may have changed
// (the one change under way at the kill may be there or not, in either file).
// MERIDOCK_SOAK=full runs the long form (tests/README.md).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "clients/client_form.h"
#include "clients/client_screens.h"
#include "clients/sort_key.h"
#include "office/configuration.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

constexpr std::string_view kAddAnother = "Hit ENTER to add another or hit ESC to stop.";

struct SoakSize {
    int clients, kills;
};
SoakSize soakSize() {
    const char* soak = std::getenv("MERIDOCK_SOAK");
    if (soak && std::string_view(soak) == "full") return {1000, 50};
    return {200, 15};
}

// What the files hold for one client.
struct Entry {
    std::string client;
    std::optional<std::string> memo;
    friend bool operator==(const Entry&, const Entry&) = default;
};
using Office = std::map<std::string, Entry>;  // by SORT-KEY

struct Operation {
    enum Kind { Add, Comment, Memo, Delete } kind;
    std::string name;     // Add: the name typed
    std::string sortKey;  // the client
    std::string text;     // Comment, Memo: six characters typed over the field
};

// The office after the operation, as the forms write it.
Office applied(Office office, const Operation& op) {
    switch (op.kind) {
        case Operation::Add: {
            ClientRecord r;
            r.set(client::kName, op.name);
            r.set(client::kBirthDate, "000000");
            r.set(client::kSortKey, op.sortKey);
            office[op.sortKey] = {r.bytes, std::nullopt};
            break;
        }
        case Operation::Comment: {
            ClientRecord r;
            r.bytes = office.at(op.sortKey).client;
            r.set(client::kComment, op.text);
            office[op.sortKey].client = r.bytes;
            break;
        }
        case Operation::Memo: {
            MemoRecord m;
            m.set(memo::kSortKey, op.sortKey);
            m.set(memo::line(1), op.text);
            office[op.sortKey].memo = m.bytes;
            break;
        }
        case Operation::Delete:
            office.erase(op.sortKey);
            break;
    }
    return office;
}

std::string tabs(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "<Tab>";
    return out;
}

// The child: runs the operations through the forms on the scripted backend
// and writes the number of each one acknowledged to the pipe.
[[noreturn]] void runOperations(const std::vector<Operation>& operations, int acknowledgements) {
    testing::ScriptedServices s;
    registerClientScreens(s.programs);
    MainState state{s.services};
    if (!state.files.open().ok()) _exit(3);
    for (uint32_t n = 0; n < operations.size(); ++n) {
        const Operation& op = operations[n];
        bool acknowledged = false;
        try {
            switch (op.kind) {
                case Operation::Add:
                    s.backend.type("<Tab>" + op.name + "<Esc>");
                    addClients(state, ClientKind::Individual);
                    break;
                case Operation::Comment:
                    s.backend.type(tabs(11) + op.text + "<Esc><Enter>");
                    acknowledged = changeClient(state, op.sortKey) == BackTo::BrowseList;
                    break;
                case Operation::Memo:
                    s.backend.type("<F7>" + op.text + "<Esc><Esc>");
                    acknowledged = changeClient(state, op.sortKey) == BackTo::BrowseList;
                    break;
                case Operation::Delete:
                    s.backend.type("<F9><Enter>");
                    acknowledged = changeClient(state, op.sortKey) == BackTo::BrowseList;
                    break;
            }
        } catch (const KeysExhausted&) {
            // Adding waits at "add another" once the client is written.
            acknowledged = op.kind == Operation::Add &&
                           s.line(25).substr(17, kAddAnother.size()) == kAddAnother;
        }
        if (!acknowledged || s.backend.keysLeft() != 0) _exit(4);
        if (write(acknowledgements, &n, sizeof n) != sizeof n) _exit(5);
    }
    _exit(0);
}

// Every record of both files, read as meridock reads them; the files must open.
Office readOffice() {
    Office office;
    IndexedFile clients("MERIDOCK.DAT", kDefaults, client::kLength), memos("MERIMEMO.DAT", kDefaults, memo::kLength);
    EXPECT_TRUE(clients.openUpdate().ok()) << clients.lastStatus().text();
    EXPECT_TRUE(memos.openUpdate().ok()) << memos.lastStatus().text();
    std::string record(client::kLength, ' ');
    while (clients.readNext(record).ok()) office[record.substr(0, 20)].client = record;
    EXPECT_TRUE(clients.lastStatus().atEnd()) << clients.lastStatus().text();
    record.assign(memo::kLength, ' ');
    while (memos.readNext(record).ok()) office[record.substr(0, 20)].memo = record;
    EXPECT_TRUE(memos.lastStatus().atEnd()) << memos.lastStatus().text();
    return office;
}

// Removes a memo whose client is gone, as deleting the client again would.
bool deleteLeftoverMemo(const MemoRecord& m) {
    IndexedFile memos("MERIMEMO.DAT", kDefaults, memo::kLength);
    return memos.openUpdate().ok() && memos.deleteRecord(m.bytes).ok() && memos.close().ok();
}

class Soak {
public:
    explicit Soak(int seed) : random_(seed) {}

    // Operations from the office as it stands until `clients` have been added.
    std::vector<Operation> plan(const Office& office, int added, int clients) {
        std::vector<Operation> operations;
        std::vector<std::string> keys;
        for (const auto& [key, entry] : office) keys.push_back(key);
        for (int next = added, more = 10; next < clients || (more-- > 0 && !keys.empty());) {
            int pick = std::uniform_int_distribution<int>(0, 99)(random_);
            if (next < clients && (keys.empty() || pick < 60)) {
                Operation op{Operation::Add, "Pat S" + letters(next++), "", ""};
                op.sortKey = buildSortKey(op.name, false);
                keys.push_back(op.sortKey);
                operations.push_back(op);
                continue;
            }
            size_t at = std::uniform_int_distribution<size_t>(0, keys.size() - 1)(random_);
            std::string text = std::to_string(100000 + serial_++).substr(1);
            if (pick < 75) {
                operations.push_back({Operation::Comment, "", keys[at], "C" + text});
            } else if (pick < 90) {
                operations.push_back({Operation::Memo, "", keys[at], "M" + text});
            } else {
                operations.push_back({Operation::Delete, "", keys[at], ""});
                keys.erase(keys.begin() + long(at));
            }
        }
        return operations;
    }

    // A moment in the work left, so that the kills spread over the whole run:
    // on average the share of the work one kill of those left stands for.
    std::chrono::microseconds killDelay(size_t operationsLeft, int killsLeft) {
        double perOperation = done_ > 0 ? double(spent_.count()) / double(done_) : 1000.0;
        double mean = perOperation * double(operationsLeft) / double(killsLeft + 1);
        return std::chrono::microseconds(
            long(std::uniform_real_distribution<double>(0.0, 2.0 * mean)(random_)));
    }
    // How long a round took for how many operations.
    void measure(std::chrono::microseconds spent, size_t operations) {
        spent_ += spent;
        done_ += operations;
    }

private:
    // A surname part no other client has: the number in letters.
    static std::string letters(int n) {
        std::string out;
        for (int i = 0; i < 4; ++i, n /= 26) out.insert(out.begin(), char('a' + n % 26));
        return out;
    }
    std::mt19937 random_;
    int serial_ = 0;
    std::chrono::microseconds spent_{0};
    size_t done_ = 0;
};

TEST(CrashSoak, AcknowledgedChangesSurviveSigkillAndNothingElseChanges) {
    const SoakSize size = soakSize();
    testing::OfficeFolder folder;
    Soak soak(20261222);
    Office office;
    int added = 0, kills = 0, rounds = 0;
    while (added < size.clients || kills < size.kills) {
        ASSERT_LT(++rounds, 10 * size.kills + 10) << "the child makes no headway";
        std::vector<Operation> operations = soak.plan(office, added, size.clients);
        int pipes[2];
        ASSERT_EQ(pipe(pipes), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[0]);
            runOperations(operations, pipes[1]);
        }
        close(pipes[1]);
        auto started = std::chrono::steady_clock::now();
        if (kills < size.kills) {
            std::this_thread::sleep_for(soak.killDelay(operations.size(), size.kills - kills));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status)) ++kills;
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

        // Every acknowledged change into the model.
        uint32_t n = 0;
        size_t acknowledged = 0;
        while (read(pipes[0], &n, sizeof n) == sizeof n) {
            ASSERT_EQ(n, acknowledged);
            office = applied(std::move(office), operations[acknowledged++]);
            if (operations[n].kind == Operation::Add) ++added;
        }
        close(pipes[0]);
        soak.measure(std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - started),
                     acknowledged);

        // The files against the model; the change under way may be half there.
        Office found = readOffice();
        std::optional<Operation> underWay;
        if (acknowledged < operations.size()) underWay = operations[acknowledged];
        Office after = underWay ? applied(office, *underWay) : office;
        for (const auto& [key, entry] : found)
            if (!office.contains(key) && !(underWay && key == underWay->sortKey))
                ADD_FAILURE() << "a client that was never acknowledged: " << key;
        for (const auto& [key, entry] : office) {
            if (underWay && key == underWay->sortKey) continue;
            ASSERT_TRUE(found.contains(key)) << "lost after kill " << kills << ": " << key;
            EXPECT_EQ(found.at(key), entry) << key;
        }
        if (underWay) {
            const std::string& key = underWay->sortKey;
            auto was = office.contains(key) ? std::optional(office.at(key)) : std::nullopt;
            auto will = after.contains(key) ? std::optional(after.at(key)) : std::nullopt;
            auto is = found.contains(key) ? std::optional(found.at(key)) : std::nullopt;
            auto client = [](const std::optional<Entry>& e) {
                return e && !e->client.empty() ? std::optional(e->client) : std::nullopt;
            };
            auto memo = [](const std::optional<Entry>& e) { return e ? e->memo : std::nullopt; };
            auto shown = [](const std::optional<std::string>& r) { return r ? "\"" + *r + "\"" : "none"; };
            EXPECT_TRUE(client(is) == client(was) || client(is) == client(will))
                << "operation " << underWay->kind << " on " << key << ": " << shown(client(is))
                << " was " << shown(client(was)) << " to be " << shown(client(will));
            EXPECT_TRUE(memo(is) == memo(was) || memo(is) == memo(will)) << key;
            // The files as they are now are what the next round works from. A
            // deletion is two steps, the client and then its memo: killed
            // between them it leaves the memo without a client.
            if (is && !client(is)) {
                EXPECT_EQ(underWay->kind, Operation::Delete) << "a memo without its client: " << key;
                MemoRecord m;
                m.bytes = *is->memo;
                ASSERT_TRUE(deleteLeftoverMemo(m));
                is.reset();
            }
            if (is) office[key] = *is;
            else office.erase(key);
            if (underWay->kind == Operation::Add && is) ++added;
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(kills, size.kills);
    EXPECT_EQ(added, size.clients);
    EXPECT_EQ(readOffice(), office);
    std::printf("%d clients added, %zu on file, %d kills in %d rounds\n", added, office.size(), kills, rounds);
}

}  // namespace
}  // namespace meridock
