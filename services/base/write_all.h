#pragma once
#include <string_view>

namespace meridock {

// Writes every byte to the descriptor, going on after a partial write or an
// interrupting signal; false when the descriptor takes no more.
bool writeAll(int fd, std::string_view bytes);

}  // namespace meridock
