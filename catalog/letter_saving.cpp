#include "catalog/letter_saving.h"

#include <filesystem>
#include <system_error>

#include "services/base/office_file_names.h"
#include "services/files/backup_copy.h"
#include "services/files/file_names.h"
#include "services/files/system_files.h"
#include "services/base/fixed_text.h"
#include "services/files/text_file.h"

namespace meridock {

namespace {

constexpr size_t kLineLength = 80;
constexpr size_t kLongestBackupStem = 11;

bool fileExists(std::string_view name, const Settings& settings) {
    return TextFile(settings, kLineLength).openInput(name).ok();
}

// Gives the existing file its backup name; an older backup is replaced.
SaveResult keepAsBackup(std::string_view name, const Settings& settings) {
    std::optional<std::string> backup = backupName(name);
    if (!backup) return SaveResult::NoBackupName;
    std::filesystem::path from = resolveFileName(name, settings);
    std::filesystem::path to = resolveFileName(*backup, settings);
    std::error_code error;
    if (!std::filesystem::is_regular_file(from, error)) return SaveResult::WriteFailed;
    if (std::filesystem::equivalent(from, to, error)) return SaveResult::NoBackupName;
    return keepBackupCopy(name, *backup, settings) ? SaveResult::Written : SaveResult::BackupFailed;
}

}  // namespace

std::optional<std::string> backupName(std::string_view letterFileName) {
    std::string_view stem = letterFileName.substr(0, letterFileName.find_first_of(" ."));
    if (stem.size() > kLongestBackupStem) return std::nullopt;
    return std::string(stem) + ".BAK";
}

SaveResult saveLetter(std::string_view letterFileName, const std::vector<std::string>& lines,
                      const Settings& settings) {
    if (namesSystemFile(letterFileName, settings)) return SaveResult::SystemFile;
    if (fileExists(letterFileName, settings)) {
        SaveResult backup = keepAsBackup(letterFileName, settings);
        if (backup != SaveResult::Written) return backup;
    }
    TextFile file(settings, kLineLength);
    if (!file.openOutput(letterFileName).ok()) return SaveResult::WriteFailed;
    bool written = true;
    for (const std::string& line : lines)
        written = file.write(padRight(line, kLineLength)).ok() && written;
    written = file.close().ok() && written;
    return written ? SaveResult::Written : SaveResult::WriteFailed;
}

}  // namespace meridock
