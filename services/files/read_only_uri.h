#pragma once
#include <filesystem>
#include <string>

namespace meridock {

// A SQLite URI that opens the file for reading only, without a log or locks
// and without changing a byte of it (for a file that this user may not
// write, or one being checked for damage).
std::string readOnlyUri(const std::filesystem::path& path);

}  // namespace meridock
