/*
 * Puts a one-line message at the bottom of the screen, holds until a key ends the wait and erases
 * the text before telling whether that was ESC.
 */
#include "clients/message_line.h"

#include "services/base/fixed_text.h"
#include "services/screen/screen.h"

namespace meridock {

namespace {
constexpr Position kMessageAt{25, 18};
constexpr size_t kMessageLength = 60;
}  // namespace

bool messageAndKey(Screen& screen, std::string_view text) {
    screen.eraseLine(kMessageAt);
    screen.display(kMessageAt, padRight(text, kMessageLength),
                   brightStyle(colour::kWhite, colour::kBlack));
    bool esc = waitForEndingKey(screen).isEsc();
    screen.eraseLine(kMessageAt);
    return esc;
}

}  // namespace meridock
