// The letter editor: loading a full letter and drawing the editor, the line
// commands on a full buffer, and one typed character.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/editor_module.h"
#include "editor/line_commands.h"
#include "editor/reformat.h"
#include "editor/text_buffer.h"
#include "services/screen/scripted_backend.h"
#include "services/services.h"
#include "services/base/settings.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

// A fresh folder as the current directory, C: inside it.
class BenchFolder {
public:
    BenchFolder() : previous_(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "meridock-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        fs::current_path(path_);
        settings_ = Settings::parse("C=" + path_.string());
    }
    ~BenchFolder() {
        fs::current_path(previous_);
        fs::remove_all(path_);
    }
    const Settings& settings() const { return settings_; }
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path_ / name, std::ios::binary) << content;
    }

private:
    fs::path previous_;
    fs::path path_;
    Settings settings_;
};

std::string fullLine(int n) {
    std::string line = "Line " + std::to_string(n) + " of a letter that fills every column";
    line.resize(80, static_cast<char>('a' + n % 26));
    return line;
}

std::string fullLetter() {
    std::string text;
    for (int n = 1; n <= qe::TextBuffer::kLines; ++n) text += fullLine(n) + "\r\n";
    return text;
}

// A backend whose keys run out at once, and that keeps the model as it stood
// each time a key was asked for.
class WatchingBackend : public ScriptedBackend {
public:
    using ScriptedBackend::ScriptedBackend;
    void present(const ScreenModel& model) override {
        ScriptedBackend::present(model);
        last = model;
    }
    std::optional<PcKey> pollKey(int timeoutMs) override {
        if (timeoutMs != 0) atKeys.push_back(last);
        return ScriptedBackend::pollKey(timeoutMs);
    }
    ScreenModel last;
    std::vector<ScreenModel> atKeys;
};

struct Editor {
    Editor(std::string_view keys, const Settings& office) : settings(office), backend(keys) {
        programs.attach(services);
        registerEditor(programs);
    }
    // Runs the editor until the keys run out.
    void run() {
        try {
            programs.callModule("QEWP");
        } catch (const KeysExhausted&) {
        }
        programs.releaseModule("QEWP");
    }
    Settings settings;
    WatchingBackend backend;
    Screen screen{backend, settings};
    Clock clock;
    Programs programs{screen};
    Services services{screen, programs, clock, settings};
};

void BM_LoadFullLetterAndDraw(benchmark::State& state) {
    BenchFolder folder;
    folder.write("FULL.LTR", fullLetter());
    for (auto _ : state) {
        folder.write("WHATLTR.FLE", "FULL.LTR\r\n");
        Editor editor("", folder.settings());
        editor.run();
        benchmark::DoNotOptimize(editor.screen.model());
    }
}
BENCHMARK(BM_LoadFullLetterAndDraw)->Unit(benchmark::kMillisecond);

void BM_Reformat22LineParagraph(benchmark::State& state) {
    qe::TextBuffer text, work;
    for (int n = 1; n <= 22; ++n)
        text.setLine(n, "Words  of a paragraph, with double  spaces and a hyphen-ated word here");
    for (int n = 24; n <= qe::TextBuffer::kLines; ++n) text.setLine(n, fullLine(n));
    for (auto _ : state) {
        qe::ReformatResult result = qe::reformatParagraph(text, 1, 60, work);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Reformat22LineParagraph)->Unit(benchmark::kMicrosecond);

void BM_InsertLineInAFullBuffer(benchmark::State& state) {
    qe::TextBuffer text, work;
    for (int n = 1; n <= qe::TextBuffer::kLines; ++n) text.setLine(n, fullLine(n));
    for (auto _ : state) {
        qe::insertBlankLine(text, 1, work);
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_InsertLineInAFullBuffer)->Unit(benchmark::kMicrosecond);

// A run of typed characters in overwrite mode; the counters say how many
// window cells one character changed, and how many cells of the whole screen.
void BM_TypeInOverwriteMode(benchmark::State& state) {
    BenchFolder folder;
    folder.write("A.LTR", "\r\n");
    const std::string keys(1000, 'x');
    for (auto _ : state) {
        state.PauseTiming();
        folder.write("WHATLTR.FLE", "A.LTR\r\n");
        Editor editor(keys, folder.settings());
        state.ResumeTiming();
        editor.run();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));

    folder.write("WHATLTR.FLE", "A.LTR\r\n");
    Editor once("x", folder.settings());
    once.run();
    const ScreenModel& before = once.backend.atKeys.at(0);
    const ScreenModel& after = once.backend.atKeys.at(1);
    int window = 0, total = 0;
    for (int cell = 0; cell < kScreenCells; ++cell) {
        if (before.cells[cell] == after.cells[cell]) continue;
        ++total;
        int line = cell / kScreenColumns + 1;
        if (line >= 2 && line <= 23) ++window;
    }
    state.counters["window_cells_per_key"] = window;
    state.counters["screen_cells_per_key"] = total;
}
BENCHMARK(BM_TypeInOverwriteMode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridock

BENCHMARK_MAIN();
