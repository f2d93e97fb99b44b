#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace meridock {

// The files supplied with the system (the catalog "LETTER.INF", the read-me
// texts "A-READ.1ST" and "A-READ.2ND", the lister's colours "tintlist.cfg")
// are looked for in the current directory first, so that an office may keep
// its own, and then in the data directory of the installed system. In each
// directory the name is matched without regard to case: the exact name when
// it is there, else the first match in name order.

// The regular file `name` (ASCII) in the directory by that rule: the exact
// name when it is there, else the first whose name matches it without regard
// to case, in name order. Nothing when there is none.
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& directory,
                                                      std::string_view name);

// The data directory of the installed system: for a program installed as
// <prefix>/bin/meridock, <prefix>/share/meridock. Empty when the running
// program cannot be found.
std::filesystem::path installedDataDirectory();

// The path of the supplied file `name` (ASCII): the current directory's own
// copy first ("./name" as found), then that of dataDirectory (skipped when
// empty). Nothing when neither has it.
std::optional<std::filesystem::path> findSuppliedFile(
    std::string_view name, const std::filesystem::path& dataDirectory = installedDataDirectory());

// The name to open the supplied file by, as the file services take names
// (code page 437): the path found, or `name` itself when there is none, so
// that opening it reports the file missing as before.
std::string suppliedFileName(std::string_view name,
                             const std::filesystem::path& dataDirectory = installedDataDirectory());

}  // namespace meridock
