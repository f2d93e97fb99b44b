#pragma once
#include <ostream>
#include <string>

namespace meridock {

class Settings;

// meridock-io copy: the client and memo files between the office folder
// (MERIDOCK.DAT and MERIMEMO.DAT, the SQLite files) and a PostgreSQL server
// (the tables of those files there), so that an office can move onto a
// server and back. `connection` is a libpq connection string or URI.
//
// The copy goes only into files that hold no client and no memo: it never
// writes over a client already there. Every record is read back from where
// it went and the counts compared; when a write fails or a count is wrong,
// what was written is taken out again and the exit code is 2 (see import.h).
enum class CopyDirection { ToServer, FromServer };
int runCopy(CopyDirection direction, const std::string& connection, const Settings& settings,
            std::ostream& out, std::ostream& err);

}  // namespace meridock
