#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/screen/scripted_backend.h"
#include "services/services.h"

namespace meridock::testing {

// A fresh temporary folder that is the current directory for the test's
// lifetime.
class OfficeFolder {
public:
    OfficeFolder();
    ~OfficeFolder();
    const std::filesystem::path& path() const { return path_; }
    // Settings of every default, for the folder as the current directory.
    const Settings& settings() const { return settings_; }
    // Writes a file into the folder (bytes as given).
    void write(std::string_view name, std::string_view content) const;
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    Settings settings_;
};

// Sets environment variables for its own lifetime, then puts them back as
// they were (unset ones unset again).
class Environment {
  public:
    Environment() = default;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment();
    // The variable set to the value; a null value unsets it.
    void set(const std::string& name, const char* value);

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Services on the scripted backend: keys in, the model out.
struct ScriptedServices {
    explicit ScriptedServices(std::string_view keys = {}, Settings settings = {});
    // Every default unless the test sets some before the run.
    Settings settings;
    ScriptedBackend backend;
    Screen screen{backend, settings};
    Clock clock;
    Programs programs{screen};
    Services services{screen, programs, clock, settings};

    // Characters of a screen line (1-based), 80 of them.
    std::string line(int n) const { return screen.lineText(n); }
    // The whole screen as 25 lines without trailing spaces, for failure messages.
    std::string dump() const;
    uint8_t attribute(int line, int column) const {
        return screen.model().at(line, column).attribute;
    }
};

}  // namespace meridock::testing
