#include "clients/message_line.h"

#include <string>

#include "services/fixed_text.h"
#include "services/screen.h"

namespace meridock {

namespace {
constexpr Position kKeyField{25, 80};
constexpr Position kMessageAt{25, 18};
constexpr size_t kMessageLength = 60;
}  // namespace

bool endingKeyIsEsc(Screen& screen) {
    std::string field = " ";
    screen.display(kKeyField, field, kInvisibleStyle);
    screen.accept(kKeyField, field, kInvisibleStyle);
    return screen.keyStatus().isEsc();
}

bool messageAndKey(Screen& screen, std::string_view text) {
    screen.eraseLine(kMessageAt);
    screen.display(kMessageAt, padRight(text, kMessageLength),
                   brightStyle(colour::kWhite, colour::kBlack));
    bool esc = endingKeyIsEsc(screen);
    screen.eraseLine(kMessageAt);
    return esc;
}

PcKey readParkedKey(Screen& screen) {
    screen.display(kKeyField, " ", kInvisibleStyle);
    screen.setCursor(kKeyField.line - 1, kKeyField.column - 1);
    return screen.readPcKey();
}

}  // namespace meridock
