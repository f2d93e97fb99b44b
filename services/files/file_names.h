#pragma once
#include <filesystem>
#include <string_view>

namespace meridock {

class Settings;

// Turns a file name as the modules hold it (a field of up to 65 characters,
// padded with spaces, with an optional drive "C:" and directories separated by
// backslashes) into a path. A drive letter maps through the settings (C: is
// the home directory unless SCRNCTRL says otherwise); a name without a drive
// or a leading backslash is in the settings' folder (a relative path when
// that is the current directory). Each part of an existing path is matched
// without regard to case; a part that does not exist keeps the case it was
// given in.
std::filesystem::path resolveFileName(std::string_view name, const Settings& settings);

}  // namespace meridock
