#include "services/files/backup_copy.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "services/base/sync_directory.h"
#include "services/files/file_names.h"

namespace meridock {

namespace fs = std::filesystem;

bool keepBackupCopy(std::string_view name, std::string_view backupName, const Settings& settings) {
    fs::path file = resolveFileName(name, settings);
    fs::path backup = resolveFileName(backupName, settings);
    std::error_code error;
    if (file.empty() || backup.empty() || !fs::is_regular_file(file, error)) return false;
    if (fs::equivalent(file, backup, error)) return true;

    // Built under a name of this process's own, then renamed over the old
    // backup: the backup name always holds a whole version.
    static std::atomic<unsigned> made{0};
    fs::path temporary = backup.parent_path() / ("." + backup.filename().string() + "." +
                                                 std::to_string(::getpid()) + "." +
                                                 std::to_string(made++));
    fs::remove(temporary, error);
    if (::link(file.c_str(), temporary.c_str()) != 0) {
        fs::copy_file(file, temporary, fs::copy_options::overwrite_existing, error);
        if (error) {
            fs::remove(temporary, error);
            return false;
        }
    }
    if (::rename(temporary.c_str(), backup.c_str()) != 0) {
        fs::remove(temporary, error);
        return false;
    }
    syncDirectory(backup.parent_path());
    return true;
}

}  // namespace meridock
