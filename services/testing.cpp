#include "services/testing.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "services/base/fixed_text.h"
#include "services/base/settings.h"

namespace meridock::testing {

OfficeFolder::OfficeFolder() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("meridock-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
}

OfficeFolder::~OfficeFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void OfficeFolder::write(std::string_view name, std::string_view content) const {
    std::ofstream out(path_ / std::string(name), std::ios::binary);
    out << content;
}

std::string OfficeFolder::read(std::string_view name) const {
    std::ifstream in(path_ / std::string(name), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool OfficeFolder::exists(std::string_view name) const {
    return std::filesystem::exists(path_ / std::string(name));
}

ScriptedServices::ScriptedServices(std::string_view keys, Settings settings)
    : settings(std::move(settings)), backend(keys) {
    programs.attach(services);
    clock.setFixed(2026, 12, 22);
}

std::string ScriptedServices::dump() const {
    std::string out;
    for (int n = 1; n <= kScreenLines; ++n) {
        out += std::string(trimRight(line(n)));
        out += '\n';
    }
    return out;
}

Environment::~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

void Environment::set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        setenv(name.c_str(), value, 1);
    else
        unsetenv(name.c_str());
}

}  // namespace meridock::testing
