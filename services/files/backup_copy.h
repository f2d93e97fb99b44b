#pragma once
#include <string_view>

namespace meridock {

class Settings;

// Puts the file's present version under the backup name (an older backup is
// replaced in one step) while the file itself stays where it is, so that a
// reader in another session always finds the file under its own name. The
// backup is a second link to the file, or a copy where the folder cannot
// hold links; the file's next version is then written beside it and renamed
// over it (TextFile), which leaves the backup as it was. Names are resolved
// as the modules give them (resolveFileName). False when the file is missing
// or the backup could not be made; nothing is changed then. A backup name
// that is the file itself is left alone (true).
bool keepBackupCopy(std::string_view name, std::string_view backupName, const Settings& settings);

}  // namespace meridock
