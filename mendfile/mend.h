#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace meridock {
class Settings;
}

namespace meridock::mend {

// An indexed file the repair program looks after.
struct IndexedFileShape {
    std::string name;  // "MERIDOCK.DAT"
    size_t recordLength;
    size_t keyLength = 20;  // the key starts the record
};

// The client file and the memo file of the office folder, in that order.
std::vector<IndexedFileShape> officeFiles();

struct MendResult {
    enum class Outcome {
        Missing,     // not there: meridock makes a new one
        Sound,       // left as it was
        Mended,      // its records in a fresh file, the old one kept
        InUse,       // held by a session: nothing done in the office
        NotChecked,  // another file of the office is in use: nothing done
        Failed,      // could not be mended: nothing changed in the office
    };
    Outcome outcome = Outcome::Missing;
    size_t records = 0;          // in the sound file, or saved into the fresh one
    size_t unreadablePages = 0;  // of a damaged file
    bool damaged = false;        // mended because of damage, not only for misfiled records
    // One line for each record that was not filed under its own key, and
    // where it is now.
    std::vector<std::string> refiled;
    std::string keptAs;  // the old file's new name
    std::string reason;  // what was wrong, or why it failed

    // One line for the agent (the refiled records follow it, one a line).
    std::string text(const std::string& name) const;
};

// Checks the client and memo files of the office folder (the settings'
// folder, its names resolved with them) and mends them; the current directory
// is not changed.
//
// Both are held to this program alone from before the first read to after
// the last rename: it takes an exclusive lock (flock) on each, which the
// shared lock every session holds on an open file excludes. When a session
// holds either file (or SQLite's own locks show a program on it), nothing is
// read or changed and the result says so.
//
// A file is mended when it is damaged (its readable records are salvaged
// page by page) or when records in it are not filed under their own key: a
// client under a key that is not the SORT-KEY its NAME gives (the record's
// SORT-KEY is set and it is filed there, its memo with it; where another
// client has that key, it stays under the key it is filed under, with that
// as its SORT-KEY), a memo whose SORT-KEY is not the key it is filed under.
// The records go into a fresh file made through the record file service, the
// old file stays beside it under the first free name NAME.BAD, NAME.B02 ...
// NAME.B99. Both files are replaced or neither: when anything fails, the
// office is as it was.
std::vector<MendResult> mendOffice(const Settings& office);

}  // namespace meridock::mend
