#include "services/programs/programs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "services/base/fixed_text.h"
#include "services/programs/pty_runner.h"
#include "services/screen/screen.h"

namespace meridock {
namespace {

constexpr size_t kCommandLineLength = 127;

// The system's own separate programs: the word that names them and their
// file, beside the running program (installed and in the build tree alike).
struct OwnProgram {
    std::string_view word;
    std::string_view file;
};
constexpr OwnProgram kOwnPrograms[] = {
    {"TINTLIST", "tintlist"},
    {"TELRIG", "telrig"},
};

std::string runningProgramDirectory() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

// A word for /bin/sh that stands for exactly this text.
std::string shellQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string upperName(std::string_view word) {
    std::string name = upperAscii(word);
    for (std::string_view suffix : {".EXE", ".COM"})
        if (name.size() > suffix.size() && name.ends_with(suffix))
            name.resize(name.size() - suffix.size());
    return name;
}

}  // namespace

Programs::Programs(Screen& screen) : screen_(screen) {}
Programs::~Programs() = default;

void Programs::setCommandLine(std::string_view text) {
    commandLine_ = std::string(text.substr(0, std::min(text.size(), kCommandLineLength)));
}

uint8_t Programs::runCommandLine() {
    std::string_view line = commandLine_;
    size_t start = line.find_first_not_of(' ');
    line = start == std::string_view::npos ? std::string_view{} : line.substr(start);
    size_t wordEnd = line.find(' ');
    std::string_view word = line.substr(0, wordEnd);
    std::string_view rest =
        wordEnd == std::string_view::npos ? std::string_view{} : line.substr(wordEnd);
    std::string name = upperName(word);

    if (auto builtIn = builtIns_.find(name); builtIn != builtIns_.end()) {
        if (!services_) throw std::logic_error("Programs::runCommandLine: no services attached");
        return builtIn->second(*services_);
    }

    std::string command(line);
    for (const OwnProgram& own : kOwnPrograms) {
        if (name != own.word) continue;
        std::filesystem::path directory =
            programDirectory_.empty() ? runningProgramDirectory() : programDirectory_;
        command = shellQuoted((directory / own.file).string()) + std::string(rest);
    }

    const char* comspec = std::getenv("COMSPEC");
    std::string shell = comspec && *comspec ? comspec : "/bin/sh";
    return runInPseudoTerminal(screen_, {shell, "-c", command});
}

void Programs::registerBuiltIn(std::string name, BuiltIn program) {
    builtIns_[upperAscii(name)] = std::move(program);
}

void Programs::registerModule(std::string name, ModuleFactory factory) {
    factories_[upperAscii(name)] = std::move(factory);
}

int Programs::callModule(std::string_view name) {
    std::string key = upperAscii(name);
    auto held = modules_.find(key);
    if (held == modules_.end()) {
        auto factory = factories_.find(key);
        if (factory == factories_.end()) return -1;
        held = modules_.emplace(key, factory->second()).first;
    }
    if (!services_) throw std::logic_error("Programs::callModule: no services attached");
    return held->second->run(*services_);
}

void Programs::releaseModule(std::string_view name) {
    auto held = modules_.find(upperAscii(name));
    if (held != modules_.end()) modules_.erase(held);
}

}  // namespace meridock
