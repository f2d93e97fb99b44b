#include "lister/dos_match.h"

#include <vector>

namespace meridock {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

bool matchesDosPattern(std::string_view name, std::string_view pattern) {
    // matches[n] after pattern position p: the pattern from p on matches the
    // name from n on. Filled from the ends backwards, so each pair is decided once.
    const size_t names = name.size();
    std::vector<char> next(names + 1, 0), current(names + 1, 0);
    next[names] = 1;  // empty pattern, empty name
    for (size_t p = pattern.size(); p-- > 0;) {
        const char wanted = pattern[p];
        for (size_t n = names + 1; n-- > 0;) {
            const bool atEnd = n == names;
            bool match = false;
            switch (wanted) {
                case '*':
                    match = next[n] || (!atEnd && current[n + 1]);
                    break;
                case '?':
                    match = (!atEnd && name[n] != '.' && next[n + 1]) ||
                            ((atEnd || name[n] == '.') && next[n]);
                    break;
                case '.':
                    match = (!atEnd && name[n] == '.' && next[n + 1]) || (atEnd && next[n]);
                    break;
                default:
                    match = !atEnd && upper(name[n]) == upper(wanted) && next[n + 1];
            }
            current[n] = match;
        }
        std::swap(next, current);
    }
    return next[0];
}

}  // namespace meridock
