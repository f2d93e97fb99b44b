#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "services/files/record_engine.h"

namespace meridock {

// An indexed file kept as a table on a PostgreSQL server, named after the
// file ("MERIDOCK.DAT" is the table meridock_dat): key and record as bytea,
// whose order is byte order, so key order is the SQLite files' order. The
// table and the small table that records each file's record layout
// (meridock_files) are made on the first open ("05"); a table of another
// layout is refused with "92".
//
// The statuses are the SQLite engine's. The server's refusals map to '9'
// statuses with its message in reason(): "91" the server cannot be reached
// (or went away and did not come back), "90" it refuses the change (rights,
// a full disk, a read-only server), "93" a lock or a time limit, "92" a table
// that does not fit.
//
// A lost connection (a server restart, a dropped network) is made again once
// by the next operation on its own. A change whose reply was lost with the
// connection is looked up on the server before anything else is done, once
// the lost connection's server process is gone (it is ended, and waited for
// a few seconds at most: it may still be carrying the change out): if the
// change is there, it is not made twice; if it is not, it is made now. Where the
// server stays away the change is not made and the operation gives "91"; the
// same change asked again later is looked up the same way first.
//
// Reads in key order fetch a page of rows at a time (keyset pages, `key >
// last ORDER BY key LIMIT n`), so that reading on costs a round trip a page;
// the rows read ahead are those of the moment of the fetch, as a running scan
// of the SQLite files is, and are dropped at every change made here and
// after a short while.
std::unique_ptr<RecordEngine> makePostgresEngine(const std::string& connection,
                                                 const std::string& name, const RecordShape& shape);

// The table that holds the indexed file `name`.
std::string tableNameFor(std::string_view name);

}  // namespace meridock
