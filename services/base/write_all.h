#pragma once
#include <string_view>

namespace meridock {

// Writes every byte to the descriptor, going on after a partial write or an
// interrupting signal, and waiting while a descriptor that does not block is
// full; false when the descriptor takes no more (an error, or its reader gone).
bool writeAll(int fd, std::string_view bytes);

}  // namespace meridock
