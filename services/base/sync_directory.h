#pragma once
#include <filesystem>

namespace meridock {

// Makes a file created, renamed or removed in the directory durable: fsync of
// the directory itself. An empty path means the current directory.
bool syncDirectory(const std::filesystem::path& directory);

}  // namespace meridock
