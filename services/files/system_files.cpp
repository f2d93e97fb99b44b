#include "services/files/system_files.h"

#include <filesystem>
#include <system_error>

#include "services/base/office_file_names.h"
#include "services/files/file_names.h"

namespace meridock {

namespace fs = std::filesystem;

bool namesSystemFile(std::string_view name, const Settings& settings) {
    const fs::path path = resolveFileName(name, settings);
    if (isSystemFileName(path.filename().string())) return true;
    std::error_code error;
    const fs::path target = fs::weakly_canonical(fs::absolute(path, error), error);
    if (!error && isSystemFileName(target.filename().string())) return true;
    // A hard link, or a link whose target has another name, is the same file.
    for (std::string_view system : kSystemFileNames) {
        std::error_code unequal;
        if (fs::equivalent(path, resolveFileName(system, settings), unequal) && !unequal) return true;
    }
    return false;
}

}  // namespace meridock
