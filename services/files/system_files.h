#pragma once
#include <string_view>

namespace meridock {

class Settings;

// Whether a file name as the modules hold it (see resolveFileName) reaches
// one of the system's own files: by its last part in any case, by where its
// links lead, or by being the very file that stands under a system name in
// the office folder. Nothing that writes a letter may write there.
bool namesSystemFile(std::string_view name, const Settings& settings);

}  // namespace meridock
