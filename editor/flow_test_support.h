#pragma once
// Helpers for the editor's flow tests: a letter file in, keys as text, the
// screen and the files out.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_module.h"
#include "services/base/fixed_text.h"
#include "services/programs/programs.h"
#include "services/base/settings.h"
#include "services/testing.h"

namespace meridock::qe::testing {

using meridock::testing::OfficeFolder;
using meridock::testing::ScriptedServices;

// Lines as a text file holds them.
inline std::string linesFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// "Line 1" to "Line n".
inline std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) lines.push_back("Line " + std::to_string(n));
    return lines;
}

// n times the key text.
inline std::string repeat(std::string_view keys, int times) {
    std::string out;
    for (int n = 0; n < times; ++n) out += keys;
    return out;
}

// Keys that set the right margin with the ruler (from margin 80).
inline std::string marginKeys(int margin) { return "<A-m>" + repeat("<Left>", 80 - margin) + "<Enter>"; }

class EditorFlow : public ::testing::Test {
protected:
    EditorFlow() {
        // C: is the office folder, so that C:\QE.CFG stays in it.
        settings = Settings::parse("C=" + folder.path().string());
    }

    // WHATLTR.FLE naming the letter, and the letter itself.
    void handOff(std::string_view name) { folder.write("WHATLTR.FLE", std::string(name) + "\r\n"); }
    void letter(std::string_view name, const std::vector<std::string>& lines) {
        handOff(name);
        folder.write(name, linesFile(lines));
    }

    // Runs the editor with the keys. True when it returned; false when it was
    // still waiting for a key when the keys ran out.
    bool edit(std::string_view keys, const std::function<void(ScriptedServices&)>& setUp = {}) {
        qe = std::make_unique<ScriptedServices>(keys, settings);
        registerEditor(qe->programs);
        if (setUp) setUp(*qe);
        try {
            qe->programs.callModule("QEWP");
            qe->programs.releaseModule("QEWP");
            return true;
        } catch (const KeysExhausted&) {
            return false;
        }
    }

    // Screen line n without trailing spaces.
    std::string line(int n) const { return std::string(trimRight(qe->line(n))); }
    // Window row n (screen line n + 1) without trailing spaces.
    std::string row(int n) const { return line(n + 1); }
    // Window row n as the text buffer takes it: the margin blocks are spaces.
    std::string rowText(int n) const {
        std::string text = qe->line(n + 1);
        std::replace(text.begin(), text.end(), '\xDB', ' ');
        return std::string(trimRight(text));
    }
    std::string status() const { return qe->line(1).substr(62); }
    uint8_t attribute(int line, int column) const { return qe->attribute(line, column); }
    char character(int line, int column) const {
        return static_cast<char>(qe->screen.model().at(line, column).character);
    }
    // The cursor as line and column, 1-based.
    std::pair<int, int> cursor() const {
        Position at = qe->screen.model().cursor;
        return {at.line, at.column};
    }

    // The printer job files in PRINTOUT, in order.
    std::vector<std::string> printJobs() const {
        std::vector<std::filesystem::path> paths;
        std::filesystem::path jobs = folder.path() / "PRINTOUT";
        if (std::filesystem::exists(jobs))
            for (const auto& entry : std::filesystem::directory_iterator(jobs))
                paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> contents;
        for (const auto& path : paths)
            contents.push_back(folder.read((std::filesystem::path("PRINTOUT") / path.filename()).string()));
        return contents;
    }

    OfficeFolder folder;
    Settings settings;  // each run's
    std::unique_ptr<ScriptedServices> qe;
};

}  // namespace meridock::qe::testing
