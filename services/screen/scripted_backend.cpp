#include "services/screen/scripted_backend.h"

namespace meridock {

void ScriptedBackend::type(std::string_view keys) {
    for (PcKey k : parseKeys(keys)) keys_.push_back(k);
}

void ScriptedBackend::present(const ScreenModel&) { ++presents_; }

std::optional<PcKey> ScriptedBackend::pollKey(int timeoutMs) {
    if (timeoutMs == 0 && looksWithoutKey > 0) {
        --looksWithoutKey;
        return std::nullopt;
    }
    if (keys_.empty() && timeoutMs != 0 && whenKeysRunOut) {
        std::function<void()> meanwhile = std::move(whenKeysRunOut);
        whenKeysRunOut = nullptr;
        meanwhile();
    }
    if (keys_.empty()) {
        if (timeoutMs != 0 && endsWithSignal) throw SessionEnded(endsWithSignal);
        if (timeoutMs != 0) throw KeysExhausted();
        return std::nullopt;
    }
    PcKey k = keys_.front();
    keys_.pop_front();
    return k;
}

}  // namespace meridock
