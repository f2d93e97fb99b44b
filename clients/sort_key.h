#pragma once
#include <string>
#include <string_view>

namespace meridock {

// The client file's prime key built from a NAME (30 characters): 20
// characters, "a" to "z" made capitals.
//   company:    NAME without a leading "The " or "THE " (only these two
//               spellings), cut at 20.
//   individual: the last word of NAME, one space, then NAME up to that word
//               (spaces kept as they stand), cut at 20: "mary ann smith" gives
//               "SMITH MARY ANN " and filling spaces.
// A blank NAME gives a blank key.
std::string buildSortKey(std::string_view name, bool company);

}  // namespace meridock
