#include "services/screen/key_wait.h"

#include <string>

#include "services/screen/screen.h"

namespace meridock {

namespace {
constexpr Position kKeyField{25, 80};
}

KeyStatus waitForEndingKey(Screen& screen) {
    std::string field(1, ' ');
    screen.accept(kKeyField, field, kInvisibleStyle);
    return screen.keyStatus();
}

PcKey readParkedKey(Screen& screen) {
    screen.display(kKeyField, " ", kInvisibleStyle);
    screen.setCursor(kKeyField);
    return screen.readPcKey();
}

}  // namespace meridock
