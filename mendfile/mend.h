#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace meridock::mend {

// An indexed file the repair program looks after.
struct IndexedFileShape {
    std::string name;  // "MERIDOCK.DAT"
    size_t recordLength;
    size_t keyLength = 20;  // the key starts the record
};

// The client file and the memo file of the office folder.
std::vector<IndexedFileShape> officeFiles();

struct MendResult {
    enum class Outcome {
        Missing,   // not there: meridock makes a new one
        Sound,     // left as it was
        Mended,    // readable records in a fresh file, the damaged one kept
        InUse,     // held by a running program: nothing done
        Failed,    // could not be mended: nothing changed
    };
    Outcome outcome = Outcome::Missing;
    size_t records = 0;          // in the sound file, or saved into the fresh one
    size_t unreadablePages = 0;  // of the damaged file
    std::string keptAs;          // the damaged file's new name
    std::string reason;          // what was wrong, or why it failed

    // One line for the agent.
    std::string text(const std::string& name) const;
};

// Checks one indexed file in the folder and mends it when it is damaged: the
// records that can be read go into a fresh file under the file's name (made
// through the record file service, so meridock takes it as its own), the
// damaged file stays beside it under the first free name of the form
// NAME.BAD, NAME.B02 ... NAME.B99.
MendResult mendFile(const std::filesystem::path& folder, const IndexedFileShape& shape);

}  // namespace meridock::mend
