#pragma once
#include <string_view>

namespace meridock {

class Screen;

// The screen of an office whose client file is on a database server that
// cannot be used at start-up: which server (the connection string without
// any password) and the server's reason, then a key (ENTER or ESC) to quit.
void showServerProblem(Screen& screen, std::string_view connection, std::string_view reason);

}  // namespace meridock
