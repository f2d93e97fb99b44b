#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace meridock {
class Settings;
}

namespace meridock::mend {

// When the office folder's SCRNCTRL puts the client and memo files on a
// database server (DATABASE=), what mendfile says instead of mending: the
// server mends its tables with its own tools, and mendfile changes nothing.
// Nothing for an office of SQLite files.
std::optional<std::string> serverOfficeNotice(const Settings& office);

}  // namespace meridock::mend
