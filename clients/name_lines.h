#pragma once
#include <string>

namespace meridock {

struct ClientRecord;

// The printed forms of a client's name and of city, state and zip, shared by
// labels, letters and the report. Both are 86 characters, filled with spaces;
// each run takes as much of them as its layout has room for.
constexpr size_t kPrintedLineLength = 86;

// The first word of TITLE (when TITLE is not blank), one space, NAME, and
// ", " and SUFFIX right after the last character of NAME when SUFFIX is not
// blank: "Mr. John Smith, Jr.". A company's name line is its NAME.
std::string nameLine(const ClientRecord& client);

// CITY, "," right after its last character, one space, STATE, two spaces,
// ZIP: "Lakeview, OH  44001". A blank CITY gives a line that begins with ",".
std::string cityLine(const ClientRecord& client);

}  // namespace meridock
