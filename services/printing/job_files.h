#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace meridock {

// Creates the next numbered job file "JOBnnnn" + extension (".PRN", ".PDF")
// in the folder, making the folder when it is missing. The file is created
// exclusively, so two sessions printing at the same moment never get the
// same number: a number taken meanwhile moves on to the next. The open
// descriptor, or -1 (errno says why).
int createJobFile(const std::filesystem::path& folder, std::string_view extension, std::string& path);

// Writes a whole job to a new numbered file in the folder and syncs it; the
// file's path, or nothing (and no file) when it could not be written whole.
bool keepJob(const std::filesystem::path& folder, std::string_view extension, std::string_view bytes,
             std::string& path);

}  // namespace meridock
