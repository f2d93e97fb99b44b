#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace meridock {

class Screen;
struct Services;

// A module of the same program ("RN", "QEWP"): built fresh by callModule.
class Module {
public:
    virtual ~Module() = default;
    // Runs the module to its end and gives its return code.
    virtual int run(Services& services) = 0;
};

// The program services: the command line, running another program, calling
// a module by name.
class Programs {
public:
    explicit Programs(Screen& screen);
    ~Programs();

    // Stores up to 127 characters (longer text is cut).
    void setCommandLine(std::string_view text);
    const std::string& commandLine() const { return commandLine_; }

    // Runs the stored command line and waits for its end. A program built into
    // the system (a screen picture such as "OPENING", or "QEHELP") is run in
    // process; anything else runs through $COMSPEC -c (else /bin/sh -c) in an
    // 80 x 25 pseudo-terminal that starts as a copy of the screen model and
    // whose output is fed back into the model; keys are passed on to it. A
    // first word naming one of the system's own programs ("TINTLIST",
    // "TELRIG", any case) runs that program from the directory of the running
    // executable. Gives the result byte (exit status, or 255 when it could not
    // be started); the modules ignore it.
    uint8_t runCommandLine();

    // Programs built into the system, by upper-case name.
    using BuiltIn = std::function<uint8_t(Services&)>;
    void registerBuiltIn(std::string name, BuiltIn program);

    // Modules by name.
    using ModuleFactory = std::function<std::unique_ptr<Module>()>;
    void registerModule(std::string name, ModuleFactory factory);
    // Runs the module (building it first when it is not held) and gives its
    // return code; an unknown name gives -1.
    int callModule(std::string_view name);
    // Drops the module so that its next call starts from its initial state.
    void releaseModule(std::string_view name);

    // Services handed to built-ins and modules; set by the owner of both.
    void attach(Services& services) { services_ = &services; }

    // Directory holding the system's own programs (default: that of /proc/self/exe).
    void setProgramDirectory(std::string directory) { programDirectory_ = std::move(directory); }

private:
    Screen& screen_;
    Services* services_ = nullptr;
    std::string commandLine_;
    std::string programDirectory_;
    std::map<std::string, BuiltIn, std::less<>> builtIns_;
    std::map<std::string, ModuleFactory, std::less<>> factories_;
    std::map<std::string, std::unique_ptr<Module>, std::less<>> modules_;
};

}  // namespace meridock
