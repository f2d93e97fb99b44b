// A shared office under load: N agent sessions, each its own process, work
// on one client file of 100,000 clients (--clients=N for another count; a
// million on the server) and its memo file through the record file
// service, the way the client screens do: pages of the browse
// list (start past a key, 21 reads), lookups (start at a key, read), changes
// (read the client, save it only if it is still the one read; another
// agent's change in between means reading it again and saving again), new
// clients and memos. Each agent does a fixed number of operations as fast
// as it can.
//
// At the end the files are checked: every acknowledged change is in them and
// nothing else changed. Each change writes a stamp of its own (agent and
// operation) into the client's comment or the memo's first line and reports
// the stamp it replaced; the saves of one client must form one unbroken
// chain from its first record to the one on file.
//
// The same on a PostgreSQL server (office_load_server) with N = 1, 8, 32,
// and with N = 8 and 32 through an immediate stop and restart of the
// server, on a million clients loaded once (one COPY) and put back to their
// first records after every run.
//
// One row per N: ops_s is the operations of all agents a second,
// agent_cores the processors the agents kept busy on average; then p50
// and p99 per operation in microseconds; busy counts operations that failed
// because the file was busy (must be 0), conflicts the saves that met
// another agent's change, lost the check's findings (must be 0).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_office.h"
#include "office/client_record.h"
#include "services/base/fixed_text.h"
#include "services/base/settings.h"
#include "services/files/indexed_file.h"
#include "services/files/server_connection.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Relation = IndexedFile::Relation;

// Clients on file at the start of a run: --clients=N, else these.
constexpr int kFolderClients = 100000;
constexpr int kServerClients = 1000000;
int clientsAsked = 0;
constexpr int kOperationsPerAgent = 1500;
constexpr int kPageRows = 21;
constexpr std::string_view kFirstStamp = "first";

// The operations, and how often each comes in a hundred.
enum Kind { Page, Lookup, Change, NewClient, Memo, kKinds };
constexpr const char* kKindNames[kKinds] = {"page", "lookup", "change", "new", "memo"};
constexpr int kMix[kKinds] = {40, 30, 15, 5, 10};

std::string clientKey(int n) {
    // Keys spread over the alphabet as surnames are.
    static const char* const kStems[] = {"ADAMS", "BROWN", "CLARK", "DAVIS", "EVANS", "FOSTER", "GREEN",
                                         "HALL", "JONES", "KING", "LEWIS", "MILLER", "NELSON", "OWENS",
                                         "PRICE", "REED", "SMITH", "TAYLOR", "WALKER", "YOUNG"};
    return padRight(std::string(kStems[n % std::size(kStems)]) + " " + std::to_string(100000 + n), 20);
}

ClientRecord firstClient(int n) {
    ClientRecord r;
    r.set(client::kSortKey, clientKey(n));
    r.set(client::kName, "Pat Client " + std::to_string(n));
    r.set(client::kAddress1, std::to_string(100 + n % 900) + " Main Street");
    r.set(client::kCity, "Springfield");
    r.set(client::kState, "IL");
    r.set(client::kComment, kFirstStamp);
    return r;
}

const fs::path& loadFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / ("meridock-load-bench-" + std::to_string(getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// The client file as every run starts it, made once.
const fs::path& firstClientFile(int clients) {
    static const fs::path file = [&] {
        std::vector<std::string> records;
        records.reserve(size_t(clients));
        for (int n = 0; n < clients; ++n) records.push_back(firstClient(n).bytes);
        fs::path path = loadFolder() / "FIRST.DAT";
        fillIndexedFile(path, client::kLength, records);
        return path;
    }();
    return file;
}

// What one save did: on which file and key, the stamp it replaced and the
// one it wrote.
struct Save {
    char file;  // 'C' client, 'M' memo
    std::string key, replaced, stamp;
};

struct AgentReport {
    std::vector<std::vector<double>> micros = std::vector<std::vector<double>>(kKinds);
    std::vector<Save> saves;
    std::vector<std::string> newClients;
    int busy = 0, conflicts = 0, other = 0;
};

std::string stampOf(std::string_view field) { return std::string(trimRight(field)); }

class Agent {
public:
    Agent(int number, unsigned seed, int clients, const Settings& office)
        : number_(number), clientCount_(clients), random_(seed), clients_("MERIDOCK.DAT", office, client::kLength),
          memos_("MERIMEMO.DAT", office, memo::kLength) {}

    // Runs the agent's operations; false when the files do not open.
    bool run(AgentReport& report) {
        if (!clients_.openUpdate().ok() || !memos_.openUpdate().ok()) return false;
        std::uniform_int_distribution<int> percent(0, 99);
        for (int op = 0; op < kOperationsPerAgent; ++op) {
            int roll = percent(random_), kind = 0;
            while (roll >= kMix[kind]) roll -= kMix[kind++];
            auto started = Clock::now();
            bool timed = true;
            switch (Kind(kind)) {
                case Page: page(report); break;
                case Lookup: lookup(report); break;
                case Change: timed = false; change(op, report); break;
                case NewClient: newClient(op, report); break;
                case Memo: timed = false; memo(op, report); break;
                case kKinds: break;
            }
            if (timed) report.micros[kind].push_back(micros(started));
        }
        return clients_.close().ok() && memos_.close().ok();
    }

private:
    // While the server is away (a restart), an operation is asked again, as
    // the agent presses ENTER to retry; a change asked again is made once.
    template <typename Operation>
    static FileStatus throughRestart(Operation operation) {
        FileStatus status = operation();
        for (int tries = 0; status == status::kUnreachable && tries < 500; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            status = operation();
        }
        return status;
    }

    static double micros(Clock::time_point since) {
        return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
    }

    int anyClient() { return std::uniform_int_distribution<int>(0, clientCount_ - 1)(random_); }

    void answer(FileStatus status, AgentReport& report) {
        if (status == status::kLocked) ++report.busy;
        else if (!status.ok()) ++report.other;
    }

    void page(AgentReport& report) {
        ClientRecord r;
        r.set(client::kSortKey, clientKey(anyClient()));
        FileStatus started = throughRestart([&] { return clients_.start(Relation::Greater, r.bytes); });
        if (started == status::kNoRecord) return;
        answer(started, report);
        for (int n = 0; n < kPageRows && started.ok(); ++n) {
            FileStatus read = throughRestart([&] { return clients_.readNext(r.bytes); });
            if (read.atEnd()) break;
            answer(read, report);
        }
    }

    // Start at the key and read, as the client form reads a client.
    FileStatus readClient(const std::string& key, ClientRecord& r) {
        r.set(client::kSortKey, key);
        FileStatus found = throughRestart([&] { return clients_.start(Relation::Equal, r.bytes); });
        return found.ok() ? throughRestart([&] { return clients_.readNext(r.bytes); }) : found;
    }

    void lookup(AgentReport& report) {
        ClientRecord r;
        answer(readClient(clientKey(anyClient()), r), report);
    }

    std::string stamp(int op) const { return "A" + std::to_string(number_) + "-" + std::to_string(op); }

    // A change of comment, saved against the record as read; another agent's
    // change in between: read it again and save again.
    void change(int op, AgentReport& report) {
        std::string key = clientKey(anyClient());
        ClientRecord asRead;
        auto started = Clock::now();
        FileStatus read = readClient(key, asRead);
        report.micros[Lookup].push_back(micros(started));
        for (int attempt = 0; read.ok() && attempt < 20; ++attempt) {
            ClientRecord changed = asRead;
            changed.set(client::kComment, stamp(op));
            started = Clock::now();
            FileStatus saved = throughRestart([&] { return clients_.rewrite(changed.bytes, asRead.bytes); });
            report.micros[Change].push_back(micros(started));
            if (saved.ok()) {
                report.saves.push_back({'C', key, stampOf(asRead.get(client::kComment)), stamp(op)});
                return;
            }
            if (saved != status::kChangedMeanwhile) return answer(saved, report);
            ++report.conflicts;
            read = throughRestart([&] { return clients_.read(asRead.bytes); });
        }
        answer(read, report);
    }

    void newClient(int op, AgentReport& report) {
        ClientRecord r;
        std::string key = padRight("NEW " + stamp(op), 20);
        r.set(client::kSortKey, key);
        r.set(client::kName, "New Client " + stamp(op));
        FileStatus written = throughRestart([&] { return clients_.write(r.bytes); });
        if (written.ok()) report.newClients.push_back(key);
        answer(written, report);
    }

    // A memo line typed and saved: written when the client has no memo yet,
    // else saved against the memo as read.
    void memo(int op, AgentReport& report) {
        std::string key = clientKey(anyClient());
        MemoRecord asRead;
        for (int attempt = 0; attempt < 20; ++attempt) {
            asRead.clear();
            asRead.set(memo::kSortKey, key);
            FileStatus read = throughRestart([&] { return memos_.read(asRead.bytes); });
            if (!read.ok() && read != status::kNoRecord) return answer(read, report);
            MemoRecord changed = asRead;
            changed.set(memo::line(1), stamp(op));
            auto started = Clock::now();
            FileStatus saved = throughRestart([&] {
                return read.ok() ? memos_.rewrite(changed.bytes, asRead.bytes) : memos_.write(changed.bytes);
            });
            report.micros[Memo].push_back(micros(started));
            if (saved.ok()) {
                report.saves.push_back({'M', key, read.ok() ? stampOf(asRead.get(memo::line(1))) : "", stamp(op)});
                return;
            }
            if (saved != status::kChangedMeanwhile && saved != status::kDuplicateKey && saved != status::kNoRecord)
                return answer(saved, report);
            ++report.conflicts;
        }
    }

    int number_;
    int clientCount_;  // on file at the start: clients 0 to clientCount_ - 1
    std::mt19937 random_;
    IndexedFile clients_;
    IndexedFile memos_;
};

// A report goes from an agent's process to the bench as text lines.
void writeReport(const AgentReport& report, const fs::path& path) {
    std::ofstream out(path);
    out << report.busy << ' ' << report.conflicts << ' ' << report.other << '\n';
    for (int kind = 0; kind < kKinds; ++kind) {
        out << report.micros[kind].size();
        for (double us : report.micros[kind]) out << ' ' << us;
        out << '\n';
    }
    out << report.saves.size() << '\n';
    for (const Save& s : report.saves)
        out << s.file << '\t' << s.key << '\t' << s.replaced << '\t' << s.stamp << '\n';
    out << report.newClients.size() << '\n';
    for (const std::string& key : report.newClients) out << key << '\n';
}

bool readReport(const fs::path& path, AgentReport& report) {
    std::ifstream in(path);
    if (!(in >> report.busy >> report.conflicts >> report.other)) return false;
    for (int kind = 0; kind < kKinds; ++kind) {
        size_t count = 0;
        in >> count;
        report.micros[kind].resize(count);
        for (double& us : report.micros[kind]) in >> us;
    }
    size_t saves = 0;
    in >> saves;
    in.ignore();
    for (size_t n = 0; n < saves; ++n) {
        std::string line;
        std::getline(in, line);
        std::istringstream fields(line);
        Save s;
        std::string file;
        std::getline(fields, file, '\t');
        std::getline(fields, s.key, '\t');
        std::getline(fields, s.replaced, '\t');
        std::getline(fields, s.stamp, '\t');
        s.file = file.empty() ? '?' : file[0];
        report.saves.push_back(s);
    }
    size_t added = 0;
    in >> added;
    in.ignore();
    for (size_t n = 0; n < added; ++n) {
        std::string key;
        std::getline(in, key);
        report.newClients.push_back(key);
    }
    return bool(in);
}

// Every record of a file, by key.
std::map<std::string, std::string> readAll(const std::string& name, size_t length, const Settings& office) {
    std::map<std::string, std::string> records;
    IndexedFile file(name, office, length);
    if (!file.openUpdate().ok()) return records;
    std::string record;
    while (file.readNext(record).ok()) records[record.substr(0, 20)] = record;
    if (!file.close().ok()) throw std::runtime_error("cannot close " + name);
    return records;
}

// The saves of one key must be one chain from the first stamp to `onFile`.
bool oneChain(const std::vector<const Save*>& saves, const std::string& first, const std::string& onFile) {
    std::map<std::string, std::string> next;
    for (const Save* s : saves)
        if (!next.emplace(s->replaced, s->stamp).second) return false;  // two saves over one record
    std::string at = first;
    size_t followed = 0;
    for (auto found = next.find(at); found != next.end(); found = next.find(at)) {
        at = found->second;
        if (++followed > saves.size()) return false;
    }
    return followed == saves.size() && at == onFile;
}

// The first client whose key this is, or -1.
int clientOf(const std::string& key, int clients) {
    size_t space = key.find(' ');
    if (space == std::string::npos) return -1;
    int n = std::atoi(key.c_str() + space + 1) - 100000;
    return n >= 0 && n < clients && clientKey(n) == key ? n : -1;
}

// What the check of the files after a run found: the findings, and where
// the client file now differs from the first one (for the next run on the
// server to put back).
struct Findings {
    int count = 0;
    std::vector<int> changedClients;
    std::vector<std::string> otherKeys;  // added clients, and keys nobody added
};

// The client file is read in key order once, each record against the
// first client of its key and the saves reported on it.
Findings lostOrChanged(const std::vector<AgentReport>& reports, int clients, const Settings& office) {
    std::map<std::string, std::vector<const Save*>> clientSaves, memoSaves;
    std::set<std::string> added;
    for (const AgentReport& report : reports) {
        for (const Save& s : report.saves) (s.file == 'C' ? clientSaves : memoSaves)[s.key].push_back(&s);
        added.insert(report.newClients.begin(), report.newClients.end());
    }
    Findings found;
    std::vector<bool> seen(size_t(clients), false);
    IndexedFile file("MERIDOCK.DAT", office, client::kLength);
    if (!file.openUpdate().ok()) throw std::runtime_error("cannot open MERIDOCK.DAT for the check");
    ClientRecord onFile;
    while (file.readNext(onFile.bytes).ok()) {
        std::string key = onFile.bytes.substr(0, 20);
        int n = clientOf(key, clients);
        if (n < 0) {
            found.otherKeys.push_back(key);
            if (!added.erase(key)) ++found.count;
            continue;
        }
        seen[size_t(n)] = true;
        ClientRecord expected = firstClient(n);
        if (onFile != expected) found.changedClients.push_back(n);
        std::string stamp = stampOf(onFile.get(client::kComment));
        expected.set(client::kComment, stamp);
        auto saves = clientSaves.find(key);
        bool chained = saves == clientSaves.end() ? stamp == kFirstStamp
                                                  : oneChain(saves->second, std::string(kFirstStamp), stamp);
        if (onFile != expected || !chained) ++found.count;
    }
    if (!file.close().ok()) throw std::runtime_error("cannot close MERIDOCK.DAT");
    found.count += int(std::count(seen.begin(), seen.end(), false)) + int(added.size());

    auto memos = readAll("MERIMEMO.DAT", memo::kLength, office);
    if (memos.size() != memoSaves.size()) ++found.count;
    for (const auto& [key, saves] : memoSaves) {
        auto memo = memos.find(key);
        if (memo == memos.end()) {
            ++found.count;
            continue;
        }
        MemoRecord onFileMemo;
        onFileMemo.bytes = memo->second;
        std::string stamp = stampOf(onFileMemo.get(memo::line(1)));
        MemoRecord expected;
        expected.set(memo::kSortKey, key);
        expected.set(memo::line(1), stamp);
        if (onFileMemo != expected || !oneChain(saves, "", stamp)) ++found.count;
    }
    return found;
}

// The processor time of the bench's ended children (the agents).
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t at = std::min(values.size() - 1, size_t(p * double(values.size())));
    return values[at];
}

// Runs the agents on an office of `clients` first clients that
// `freshFiles` makes (in the office folder, the current directory then);
// `meanwhile` is done while they run, `checked` is given what the check
// found.
struct OfficeRun {
    std::string name;
    int clients;
    std::function<void()> freshFiles;
    std::function<void()> meanwhile = {};
    std::function<void(const Findings&)> checked = {};
};

void runOffice(benchmark::State& state, const Settings& settings, const OfficeRun& run) {
    const int agents = int(state.range(0));
    fs::path office = loadFolder() / (run.name + "-" + std::to_string(agents));
    for (auto _ : state) {
        fs::remove_all(office);
        fs::create_directories(office);
        fs::current_path(office);
        run.freshFiles();

        // The agents start together when the bench closes the go pipe.
        int go[2];
        if (pipe(go) != 0) return state.SkipWithError("no pipe");
        std::vector<pid_t> children;
        for (int a = 0; a < agents; ++a) {
            pid_t child = fork();
            if (child == 0) {
                close(go[1]);
                char byte;
                if (read(go[0], &byte, 1) != 0) _exit(2);
                AgentReport report;
                Agent agent(a, unsigned(1000 + a), run.clients, settings);
                bool ran = agent.run(report);
                writeReport(report, office / ("agent" + std::to_string(a) + ".txt"));
                _exit(ran ? 0 : 1);
            }
            children.push_back(child);
        }
        close(go[0]);
        double agentsCpuBefore = childrenCpuSeconds();
        auto started = Clock::now();
        close(go[1]);
        if (run.meanwhile) run.meanwhile();
        bool allRan = true;
        for (pid_t child : children) {
            int result = 0;
            waitpid(child, &result, 0);
            allRan = allRan && WIFEXITED(result) && WEXITSTATUS(result) == 0;
        }
        double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        state.SetIterationTime(seconds);
        state.counters["agent_cores"] = (childrenCpuSeconds() - agentsCpuBefore) / seconds;

        std::vector<AgentReport> reports(static_cast<size_t>(agents));
        for (int a = 0; a < agents; ++a)
            allRan = readReport(office / ("agent" + std::to_string(a) + ".txt"), reports[size_t(a)]) && allRan;
        if (!allRan) return state.SkipWithError("an agent did not finish");

        std::vector<std::vector<double>> micros(kKinds);
        std::vector<double> saves;
        int busy = 0, conflicts = 0, other = 0;
        for (const AgentReport& report : reports) {
            for (int kind = 0; kind < kKinds; ++kind)
                micros[kind].insert(micros[kind].end(), report.micros[kind].begin(), report.micros[kind].end());
            busy += report.busy;
            conflicts += report.conflicts;
            other += report.other;
        }
        for (int kind : {Change, NewClient, Memo}) saves.insert(saves.end(), micros[kind].begin(), micros[kind].end());
        state.counters["clients"] = run.clients;
        state.counters["ops_s"] = double(agents) * kOperationsPerAgent / seconds;
        for (int kind = 0; kind < kKinds; ++kind) {
            state.counters[std::string(kKindNames[kind]) + "_p50_us"] = percentile(micros[kind], 0.50);
            state.counters[std::string(kKindNames[kind]) + "_p99_us"] = percentile(micros[kind], 0.99);
        }
        state.counters["save_p99_us"] = percentile(saves, 0.99);
        state.counters["busy"] = busy;
        state.counters["failed"] = other;
        state.counters["conflicts"] = conflicts;
        Findings found = lostOrChanged(reports, run.clients, settings);
        state.counters["lost"] = found.count;
        if (run.checked) run.checked(found);
        fs::current_path(loadFolder());
        fs::remove_all(office);
    }
}

void officeLoad(benchmark::State& state) {
    int clients = clientsAsked ? clientsAsked : kFolderClients;
    const fs::path& first = firstClientFile(clients);
    const Settings inFolder;
    runOffice(state, inFolder, {"office", clients, [&] { fs::copy_file(first, "MERIDOCK.DAT"); }});
}

// The office on the PostgreSQL server of bench/run: a schema of its own for
// the program's runs, its client file loaded once as the file service
// makes it (the table, then one COPY of the first clients), put back to
// them after each run; dropped at the end.
struct ServerOffice {
    std::string server = std::getenv("MERIDOCK_TEST_DATABASE") ? std::getenv("MERIDOCK_TEST_DATABASE") : "";
    std::string schema = "load_" + std::to_string(getpid());
    std::string connection = server + " options='-c search_path=" + schema + "'";
    int clients = 0;
    bool loaded = false;

    static ServerOffice& the() {
        static ServerOffice office;
        return office;
    }

    // With the DATABASE setting on the office's connection.
    bool load(int count, const Settings& onServer) {
        if (loaded) return clients == count;
        clients = count;
        ServerConnection admin(server);
        if (!admin.connect() || !admin.execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE").done() ||
            !admin.execute("CREATE SCHEMA " + schema).done())
            return false;
        {
            IndexedFile clientFile("MERIDOCK.DAT", onServer, client::kLength);
            if (!clientFile.openUpdate().ok()) return false;
        }
        auto started = Clock::now();
        PGconn* loader = PQconnectdb(connection.c_str());
        bool copied = copyRecords(loader, "meridock_dat", size_t(count),
                                  [](size_t n) { return firstClient(int(n)).bytes; });
        PQfinish(loader);
        // The table settled as on an agency's server: its statistics and
        // visibility known, the load's pages on disk before the runs.
        loaded = copied && admin.execute("VACUUM ANALYZE " + schema + ".meridock_dat").done() &&
                 admin.execute("CHECKPOINT").done();
        std::fprintf(stderr, "office_load_server: %d clients loaded in %.1f s\n", count,
                     std::chrono::duration<double>(Clock::now() - started).count());
        return loaded;
    }

    // The changed clients get their first records back, the added ones and
    // the memos go, in one transaction.
    bool putBack(const Findings& found) {
        ServerConnection office(connection);
        if (!office.connect() || !office.execute("BEGIN").done()) return false;
        bool done = true;
        for (int n : found.changedClients) {
            std::string record = firstClient(n).bytes;
            done = done && office.run(0, "UPDATE meridock_dat SET record = $2::bytea WHERE key = $1::bytea",
                                      {std::string_view(record).substr(0, 20), record})
                               .done();
        }
        for (const std::string& key : found.otherKeys)
            done = done && office.run(1, "DELETE FROM meridock_dat WHERE key = $1::bytea", {key}).done();
        return done && office.execute("DELETE FROM merimemo_dat").done() && office.execute("COMMIT").done();
    }

    ~ServerOffice() {
        if (server.empty()) return;
        ServerConnection admin(server);
        if (admin.connect()) (void)admin.execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    }
};

// The agents on the server's office, through the DATABASE setting; with
// `restart`, the server is stopped at once and started again while they work.
void officeLoadOnServer(benchmark::State& state, bool restart) {
    ServerOffice& office = ServerOffice::the();
    if (office.server.empty()) return state.SkipWithError("no server: run by bench/run");
    Settings onServer;
    onServer.set("DATABASE", office.connection);
    bool loaded = office.load(clientsAsked ? clientsAsked : kServerClients, onServer);
    // The server of bench/run lives in the folder its socket is in (host=).
    std::string folder = " " + office.server;
    folder = folder.substr(folder.find(" host=") + 6);
    folder = folder.substr(0, folder.find(' '));
    std::string control = "'" MERIDOCK_SOURCE_DIR "/scripts/test-server' ";
    bool restarted = true, putBack = true;
    if (loaded)
        runOffice(state, onServer, {restart ? "restart" : "server", office.clients, [] {},
                      [&] {
                          if (!restart) return;
                          std::this_thread::sleep_for(std::chrono::milliseconds(400));
                          restarted = std::system((control + "stop '" + folder + "' immediate").c_str()) == 0;
                          std::this_thread::sleep_for(std::chrono::milliseconds(200));
                          restarted =
                              std::system((control + "start '" + folder + "' >/dev/null").c_str()) == 0 && restarted;
                      },
                      [&](const Findings& found) { putBack = office.putBack(found); }});
    if (!loaded) state.SkipWithError("the clients could not be loaded on the server");
    if (!restarted) state.SkipWithError("the server did not stop and start again");
    if (!putBack) state.SkipWithError("the client file on the server could not be put back");
}

BENCHMARK_CAPTURE(officeLoadOnServer, steady, false)
    ->Name("office_load_server/agents")
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The server stopped at once (pg_ctl stop -m immediate) and started again
// while the agents work: each retries what the server did not answer, and
// every acknowledged change must still be on file.
BENCHMARK_CAPTURE(officeLoadOnServer, restart, true)
    ->Name("office_load_server_restart/agents")
    ->Arg(8)
    ->Arg(32)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(officeLoad)
    ->Name("office_load/agents")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridock

// --clients=N: the clients on file at the start of every run.
int main(int argc, char** argv) {
    int kept = 1;
    for (int n = 1; n < argc; ++n) {
        std::string_view argument = argv[n];
        if (argument.starts_with("--clients=")) {
            meridock::clientsAsked = std::atoi(argv[n] + 10);
            if (meridock::clientsAsked <= 0) {
                std::fprintf(stderr, "--clients takes a number of clients above 0\n");
                return 1;
            }
        } else {
            argv[kept++] = argv[n];
        }
    }
    argv[kept] = nullptr;
    return meridock::runBenchmarks(kept, argv, meridock::loadFolder());
}
