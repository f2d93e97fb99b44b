#include "editor/rescue.h"

#include <system_error>
#include <vector>

#include "editor/letter_file.h"
#include "services/base/fixed_text.h"
#include "services/files/file_names.h"

namespace meridock::qe {

namespace {

constexpr int kMostCopies = 9;

// The names a rescued copy of the letter may have, in the order they are used.
std::vector<std::string> rescueNames(std::string_view letterName) {
    std::string stem(trimRight(letterName));
    std::vector<std::string> names{stem + ".RESCUE"};
    for (int n = 2; n <= kMostCopies; ++n) names.push_back(stem + ".RESCUE" + std::to_string(n));
    return names;
}

bool exists(const std::string& name, const Settings& settings) {
    std::error_code unknown;
    return std::filesystem::exists(resolveFileName(name, settings), unknown);
}

}  // namespace

std::optional<std::string> findRescue(std::string_view letterName, const Settings& settings) {
    if (isBlank(letterName)) return std::nullopt;
    for (const std::string& name : rescueNames(letterName))
        if (exists(name, settings)) return name;
    return std::nullopt;
}

std::optional<std::filesystem::path> writeRescue(std::string_view letterName,
                                                 const TextBuffer& text,
                                                 const std::optional<std::string>& taken,
                                                 const Settings& settings) {
    if (isBlank(letterName)) return std::nullopt;
    std::optional<std::string> target = taken;
    for (const std::string& name : rescueNames(letterName))
        if (!target && !exists(name, settings)) target = name;
    if (!target || !writeLetter(*target, text, settings)) return std::nullopt;
    std::error_code unknown;
    std::filesystem::path written = std::filesystem::absolute(resolveFileName(*target, settings), unknown);
    return unknown ? resolveFileName(*target, settings) : written;
}

}  // namespace meridock::qe
