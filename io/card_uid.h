#pragma once
#include <string>
#include <string_view>

namespace meridock {

// The UID of a client's card: "urn:uuid:" and the name-based UUID (version 5,
// SHA-1) of its SORT-KEY without trailing spaces, in the namespace
// 635516d7-82d6-4803-9e97-d742cef1c46c of meridock-io. The same client gets
// the same UID in every export; a client whose name changes gets a new one,
// as its SORT-KEY does.
std::string cardUid(std::string_view sortKey);

}  // namespace meridock
