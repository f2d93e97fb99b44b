#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace meridock {

// Where an export may go, and how it gets there.

// Why `path` may not be written: it is one of the system's own files (the
// client or memo file or a journal of theirs, the configuration, the catalog
// LETTER.INF, the hand-off file, SCRNCTRL, an import log), by its name in any
// case or, through a symbolic link, a hard link or a "./" path, as the same
// file of the office folder (the current directory). Nothing when it may be.
std::optional<std::string> protectedOutput(const std::filesystem::path& path);

// Writes the bytes to `path` whole or not at all: into a new file beside it,
// made durable, then renamed into place, so a reader sees the old file or the
// whole new one. A symbolic link is followed and the file it points to
// replaced; a file there already keeps its permissions. On failure the old
// file is as it was, no temporary file is left, and the message says why.
// What is not a plain file (a terminal, a pipe, /dev/stdout) is written to
// as it is.
std::optional<std::string> writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Whether `path` is a terminal (--output /dev/tty).
bool isTerminal(const std::filesystem::path& path);

}  // namespace meridock
