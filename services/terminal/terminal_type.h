#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace meridock {

// What the environment says about the terminal a screen program runs in.

// Why the screen cannot be shown on the terminal that TERM names, as one line
// to print before ending; nothing when it can. TERM must be set and name a
// terminal that can place the cursor ("dumb" cannot). A name the terminfo
// database does not know passes: most terminals are xterm-compatible.
std::optional<std::string> unusableTerminal(const char* term);

// Whether the terminfo entry of the terminal has cursor addressing (the
// "cup" capability); nothing when no entry is found. Looked for where the
// terminfo library looks: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS, then
// /etc/terminfo, /lib/terminfo, /usr/share/terminfo.
std::optional<bool> terminfoHasCursorAddressing(std::string_view term);

// Whether the program runs in a GNU screen window: TERM is screen's own
// ("screen", "screen.xterm-256color", ...) and screen says so (STY), or
// nothing says tmux, which also calls itself "screen" but sets TMUX (a login
// over ssh from a screen window keeps only TERM). GNU screen keeps most
// terminal modes to itself; a request meant for the terminal around it must
// go through its pass-through.
bool insideGnuScreen(const char* term, const char* sty, const char* tmux);

// Whether the terminal takes UTF-8, as the locale says: the character set of
// LC_ALL, else LC_CTYPE, else LANG. A locale that is not installed counts by
// its name ("en_US.UTF-8" does). The program's own locale is left as it was.
bool localeIsUtf8();

}  // namespace meridock
