#include "services/base/settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "services/base/fixed_text.h"
#include "services/base/office_file_names.h"

namespace meridock {
namespace {

std::string_view trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

Settings Settings::parse(std::string_view text) {
    Settings settings;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view name = trim(line.substr(0, equals));
        if (name.empty()) continue;
        settings.set(name, std::string(trim(line.substr(equals + 1))));
    }
    return settings;
}

Settings Settings::load(const std::filesystem::path& directory) {
    Settings settings;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (upperAscii(entry.path().filename().string()) != kControlFileName) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in) break;
        std::stringstream text;
        text << in.rdbuf();
        settings = parse(text.str());
        break;
    }
    settings.folder_ = directory;
    return settings;
}

std::optional<std::string> Settings::get(std::string_view name) const {
    auto it = values_.find(upperAscii(name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Settings::get(std::string_view name, std::string_view fallback) const {
    auto value = get(name);
    return value ? *value : std::string(fallback);
}

void Settings::set(std::string_view name, std::string value) {
    values_[upperAscii(name)] = std::move(value);
}

std::filesystem::path Settings::driveDirectory(char letter) const {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    if (auto value = get(std::string(1, letter)); value && !value->empty()) return *value;
    if (letter == 'C') {
        const char* home = std::getenv("HOME");
        if (home && *home) return home;
    }
    return ".";
}

std::string Settings::serialDevice(int n) const {
    if (auto value = get("COM" + std::to_string(n)); value && !value->empty()) return *value;
    return "/dev/ttyS" + std::to_string(n - 1);
}

}  // namespace meridock
