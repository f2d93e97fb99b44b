// Whole print runs for everyone, from the printer-ready question to the job
// closed in PRINTOUT/ (the default printer), without pauses: letters to
// 10,000 clients with a 40-line letter, labels three across for 100,000
// clients, the client report on 100,000 clients (every tenth with a memo).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/bench_office.h"
#include "clients/client_report.h"
#include "clients/form_letters.h"
#include "clients/labels.h"
#include "clients/sort_key.h"
#include "office/configuration.h"
#include "office/main_state.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

// Picked by n modulo the size of the array, so names may be added or removed here without touching
// the code that uses them.
const char* const kSurnames[] = {"Smith", "Johnson", "Brown", "Garcia", "Miller", "Davis",
                                 "Wilson", "Moore", "Taylor", "Lee", "Walker", "Young"};
// Indexed with a literal n % 10, so this array must keep at least ten names.
const char* const kFirstNames[] = {"James", "Mary", "Robert", "Linda", "David",
                                   "Susan", "Kevin", "Amy", "Paul", "Emma"};

// Client n: every seventh a company; full addresses, phones and comments.
ClientRecord clientRecord(int n) {
    ClientRecord r;
    std::string number = std::to_string(n);
    // Client 0 counts as a company too. Client 7 becomes "Moore Agency 7" with contact "Amy
    // Moore", while client 13 is the person "Linda 13 Johnson".
    bool company = n % 7 == 0;
    std::string surname = kSurnames[n % std::size(kSurnames)];
    if (company) {
        r.set(client::kRecordType, "CO");
        r.set(client::kName, surname + " Agency " + number);
        r.set(client::kContact, std::string(kFirstNames[n % 10]) + " " + surname);
    } else {
        r.set(client::kTitle, n % 2 ? "Mr." : "Mrs.");
        r.set(client::kName, std::string(kFirstNames[n % 10]) + " " + number + " " + surname);
        r.set(client::kSuffix, n % 5 == 0 ? "Jr." : "");
        r.set(client::kSalutationName, kFirstNames[n % 10]);
        r.set(client::kHomePhone, "555-" + number);
        r.set(client::kBirthDate, "050761");
    }
    r.set(client::kAddress1, number + " Main Street");
    r.set(client::kAddress2, n % 3 == 0 ? "Suite 100" : "");
    r.set(client::kCity, "Springfield");
    r.set(client::kState, "IL");
    r.set(client::kZip, "62701");
    r.set(client::kWorkPhone, "555-9" + number);
    r.set(client::kComment, n % 2 ? "Renewal in May" : "");
    // Comes after the name is set, because the key is built from the name as read back from the
    // record.
    r.set(client::kSortKey, buildSortKey(r.get(client::kName), company));
    return r;
}

// An office folder with `clients` clients, a memo for every tenth, and a
// 40-line letter LETTER.LTR; made once per size.
fs::path officeFolder(int clients) {
    // The process id keeps concurrent runs apart, and the client count lets the two 100,000-client
    // benchmarks share one folder. removeOfficeFolders builds the same path, so both must change
    // together.
    fs::path dir = fs::temp_directory_path() /
                   ("meridock-print-bench-" + std::to_string(getpid()) + "-" + std::to_string(clients));
    if (fs::exists(dir / "MERIDOCK.DAT")) return dir;
    fs::create_directories(dir);
    std::vector<std::string> records, memos;
    for (int n = 0; n < clients; ++n) {
        ClientRecord r = clientRecord(n);
        records.push_back(r.bytes);
        // Clients 0, 10, 20 and so on get a memo, which makes 10,000 memos for 100,000 clients.
        // Each memo carries its client's sort key, the link between the two files.
        if (n % 10 == 0) {
            MemoRecord m;
            m.set(memo::kSortKey, r.sortKey());
            m.set(memo::line(1), "Called about the new policy");
            m.set(memo::line(3), "Wants a quote for the house");
            memos.push_back(m.bytes);
        }
    }
    fillIndexedFile(dir / "MERIDOCK.DAT", client::kLength, records);
    fillIndexedFile(dir / "MERIMEMO.DAT", memo::kLength, memos);
    std::string letter;
    for (int n = 1; n <= 40; ++n)
        letter += "Line " + std::to_string(n) +
                  " of the letter: thank you for your business, we look forward to it.\r\n";
    std::FILE* out = std::fopen((dir / "LETTER.LTR").c_str(), "wb");
    std::fwrite(letter.data(), 1, letter.size(), out);
    std::fclose(out);
    return dir;
}

// The sizes listed here must cover every count given to wholeRun, or that folder stays behind. The
// error code keeps a failed removal from throwing.
void removeOfficeFolders() {
    std::error_code ignored;
    for (int clients : {10000, 100000})
        fs::remove_all(fs::temp_directory_path() / ("meridock-print-bench-" + std::to_string(getpid()) +
                                                    "-" + std::to_string(clients)),
                       ignored);
}

// The main state over an office folder, on the scripted services.
struct PrintBench {
    explicit PrintBench(int clients) {
        // Must come first, since PRINTOUT is a relative path here, in run and in the destructor.
        fs::current_path(officeFolder(clients));
        fs::remove_all("PRINTOUT");
        s.programs.registerBuiltIn("TINTLIST", [](Services&) -> uint8_t { return 0; });
        setValue(2, "3");  // LABELS three across
        setValue(3, "N");  // PAUSING off
        if (!state.files.open().ok()) throw std::runtime_error("cannot open the data files");
    }
    ~PrintBench() {
        state.files.close();
        fs::remove_all("PRINTOUT");
    }
    // Lines count from 1, and the value takes the 25 characters from offset 16. Padding it to that
    // width keeps the rest of the line in place: setValue(2, "3") writes "3" and blanks into
    // lines[1].
    void setValue(size_t line, std::string_view value) {
        state.config.lines[line - 1].replace(16, 25, padRight(value, 25));
    }
    // One whole run on the keys; the size of the job it printed.
    template <typename Run>
    uintmax_t run(std::string_view keys, Run printRun) {
        // Starting without old jobs lets the new one be found as JOB0001.PRN. If no such file
        // appears, file_size throws. This removal falls inside the measured time.
        fs::remove_all("PRINTOUT");
        s.backend.type(keys);
        printRun(state, RunFor::Everyone);
        return fs::file_size("PRINTOUT/JOB0001.PRN");
    }
    // Declared before state, which is built on s.services and so must be destroyed first.
    BenchServices s;
    MainState state{s.services};
};

template <typename Run>
void wholeRun(benchmark::State& state, int clients, std::string_view keys, Run printRun) {
    // Built ahead of the loop, so making the folder and opening the files stay outside the clock.
    PrintBench bench(clients);
    uintmax_t bytes = 0;
    for (auto _ : state) bytes = bench.run(keys, printRun);
    state.counters["clients"] = clients;
    state.counters["job_bytes"] = double(bytes);
}

void letters10000(benchmark::State& state) {
    // The typed name must match the letter that officeFolder writes.
    wholeRun(state, 10000, "LETTER.LTR<Enter><Enter><Enter>", sendLetters);
}
// A fixed count spares the library its search for a suitable number of iterations, which would
// repeat these long runs.
BENCHMARK(letters10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void labelsThreeAcross100000(benchmark::State& state) {
    wholeRun(state, 100000, "<Enter>", printLabels);
}
BENCHMARK(labelsThreeAcross100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void report100000(benchmark::State& state) {
    wholeRun(state, 100000, "<Enter>", printClientReport);
}
BENCHMARK(report100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace meridock

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the benchmarks, when each PrintBench has closed its files.
    meridock::removeOfficeFolders();
    return 0;
}
