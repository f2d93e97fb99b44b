#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace meridock {

// The settings of an office folder: the folder itself, where the file names
// without a drive are found, and what its optional control file SCRNCTRL
// says: NAME=value lines. A missing file gives every default; a line without
// '=' or with an unknown shape is ignored. Names are matched without regard
// to case; the last line of a name wins. Each program's main loads them once
// and hands them to whatever needs them.
//
// Settings used by the services and programs:
//   PRINTER    where LPT1: jobs go: "folder:PRINTOUT" (default; a new numbered
//              file a job), "command:lp -d NAME" (piped to a spool command),
//              "device:/dev/usb/lp0" (written to a device file),
//              "pdf:PRINTOUT" (a new numbered PDF a job, see pdf_job.h),
//              "cups:QUEUE" (a PDF a job, submitted to a CUPS queue)
//   PRINTCHARS character set of printed text: "CP437" or "UTF-8"; default
//              UTF-8 for a spool command, else CP437 (bytes as they are)
//   PAPER      paper of PDF and CUPS jobs: "letter" or "a4"; default the
//              system's paper size (see paper.h)
//   C, D, ...  drive letters: directory for that drive (C defaults to $HOME,
//              others to the current directory)
//   COM1..COM4 serial devices (defaults /dev/ttyS0 .. /dev/ttyS3)
//   MONOCHROME 1: monochrome display rules (underline = foreground blue)
//   COLOURS    8 or 16: colours of the terminal (default from TERM: 8 for
//              "linux", where bold stands for bright; else 16)
//   DATABASE   the client and memo files on a PostgreSQL server: a libpq
//              connection string or URI (default: none, the SQLite files in
//              the office folder); passwords never here, but the libpq way
//              (~/.pgpass, PGPASSFILE, PGPASSWORD)
class Settings {
public:
    // Loads SCRNCTRL from the directory (the file's name matched without case);
    // the directory is the folder.
    static Settings load(const std::filesystem::path& directory);
    // The folder is the current directory.
    static Settings parse(std::string_view text);

    // Where names without a drive are found; "." is the current directory.
    const std::filesystem::path& folder() const { return folder_; }

    std::optional<std::string> get(std::string_view name) const;
    std::string get(std::string_view name, std::string_view fallback) const;
    void set(std::string_view name, std::string value);

    // The directory a drive letter stands for.
    std::filesystem::path driveDirectory(char letter) const;
    // The device of COMn (n 1-4).
    std::string serialDevice(int n) const;

private:
    std::filesystem::path folder_ = ".";
    std::map<std::string, std::string> values_;  // upper-case names
};

}  // namespace meridock
