#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridock {

class Settings;

// The backup name of a letter file by the editor's rule: the name's
// characters before the first space or ".", and ".BAK". None when that stem
// is longer than 11 characters.
std::optional<std::string> backupName(std::string_view letterFileName);

enum class SaveResult {
    Written,
    NoBackupName,  // a file of that name exists and cannot be kept under a backup name
    BackupFailed,  // a file of that name exists and could not be renamed
    WriteFailed,   // the letter file could not be created or written
    SystemFile,    // the name is one of the system's own files; nothing is touched
};

// Writes the lines as a letter file of 80-character lines. A file of that
// name that is there already first becomes its .BAK backup (an older backup is
// replaced); when that cannot be done the file is left as it was and nothing
// is written. The system's own files (the client and memo files, the
// configuration, the catalog file, the hand-off file, SCRNCTRL) are never
// written over.
SaveResult saveLetter(std::string_view letterFileName, const std::vector<std::string>& lines,
                      const Settings& settings);

}  // namespace meridock
