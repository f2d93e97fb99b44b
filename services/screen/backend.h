#pragma once
#include <optional>
#include <stdexcept>
#include <string>

#include "services/screen/keys.h"
#include "services/screen/screen_model.h"

namespace meridock {

// Thrown by a backend when the session must end: the terminal was closed
// (SIGHUP) or the program was told to stop (SIGTERM, SIGINT, SIGQUIT). Unwinding closes the
// files on the way out; the program then ends by that signal.
struct SessionEnded : std::runtime_error {
    explicit SessionEnded(int s) : std::runtime_error("the session has ended"), signal(s) {}
    int signal;
    // What the program must still tell the user on the way out (where work
    // that could not be saved was kept), shown once the terminal is restored.
    std::string farewell;
};

// The seam between the screen service and whatever shows the model and
// supplies keys: the real terminal, or a scripted queue in tests.
class Backend {
public:
    virtual ~Backend() = default;
    // Show the model; a terminal writes only the cells changed since last time.
    virtual void present(const ScreenModel& model) = 0;
    // Waits up to timeoutMs (negative: for ever) for a key. Throws
    // SessionEnded once the session has to end.
    virtual std::optional<PcKey> pollKey(int timeoutMs) = 0;
    virtual void bell() = 0;
    // A descriptor that becomes readable when keys arrive, for waiting on keys
    // and a child program at once; -1 when keys come from elsewhere (scripts).
    virtual int inputDescriptor() const { return -1; }
    // A key taken from here and handed on that was never used (a child
    // program ended before reading it): it is the next key again. Keys from
    // a terminal are not handed back; they went to the child as typed.
    virtual void unread(PcKey) {}
};

}  // namespace meridock
