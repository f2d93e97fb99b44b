#include "services/scripted_backend.h"

namespace meridock {

namespace {
// A flow that only polls (keyWaiting in a loop) with nothing left would never
// end; after this many empty polls with nothing drawn in between it is
// treated as waiting for a key.
constexpr int kEmptyPollsBeforeExhausted = 100000;
}  // namespace

void ScriptedBackend::type(std::string_view keys) {
    for (PcKey k : parseKeys(keys)) keys_.push_back(k);
}

void ScriptedBackend::present(const ScreenModel&) {
    ++presents_;
    emptyPolls_ = 0;
}

std::optional<PcKey> ScriptedBackend::pollKey(int timeoutMs) {
    if (keys_.empty()) {
        if (timeoutMs != 0 || ++emptyPolls_ > kEmptyPollsBeforeExhausted) throw KeysExhausted();
        return std::nullopt;
    }
    emptyPolls_ = 0;
    PcKey k = keys_.front();
    keys_.pop_front();
    return k;
}

}  // namespace meridock
