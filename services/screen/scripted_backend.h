#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "services/screen/backend.h"

namespace meridock {

// Thrown by the scripted backend when a flow asks for a key and none is left,
// so that a test ends instead of waiting for ever.
struct KeysExhausted : std::runtime_error {
    KeysExhausted() : std::runtime_error("scripted keys exhausted") {}
};

// Keys from a queue, the model kept as the last one presented. Tests build it
// with key text (see parseKeys) and read the screen from the service's model.
// With the queue empty, a poll that would wait throws KeysExhausted; a poll
// with timeout 0 says "no key" (a print run checking for a halt key goes on;
// the screen itself takes a long run of keyWaiting calls that find nothing
// for a loop waiting for a key, and then waits, which throws).
class ScriptedBackend : public Backend {
public:
    ScriptedBackend() = default;
    explicit ScriptedBackend(std::string_view keys) { type(keys); }

    void type(std::string_view keys);
    // Puts a key back in front of the queue (one a child program never read).
    void unread(PcKey key) override { keys_.push_front(key); }
    size_t keysLeft() const { return keys_.size(); }
    // This many looks that do not wait (a print run's halt check) find no key
    // even with keys queued, so that the keys queued for the questions of a
    // run are not taken for a halt key.
    int looksWithoutKey = 0;
    // A signal number: when the keys run out the session ends by it
    // (SessionEnded) instead of KeysExhausted, as a terminal closed then would.
    int endsWithSignal = 0;
    // Called once (then cleared) when a poll that would wait finds no key:
    // a test does there what another session does meanwhile and types the
    // keys that follow; with none typed, the poll throws as usual.
    std::function<void()> whenKeysRunOut;
    int bells() const { return bells_; }
    int presents() const { return presents_; }

    void present(const ScreenModel& model) override;
    std::optional<PcKey> pollKey(int timeoutMs) override;  // throws KeysExhausted
    void bell() override { ++bells_; }

private:
    std::deque<PcKey> keys_;
    int bells_ = 0;
    int presents_ = 0;
};

}  // namespace meridock
