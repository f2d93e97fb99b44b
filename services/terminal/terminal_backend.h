#pragma once
#include <memory>

#include "services/screen/backend.h"

namespace meridock {

class Settings;

// The real terminal: raw mode, the alternate screen, our own writer of the
// changed cells (CP437 as Unicode, or ASCII look-alikes where the locale is
// not UTF-8; one SGR per attribute change) and the key decoder. Restores the
// terminal on destruction and on a fatal signal; SIGTERM, SIGHUP, SIGINT and
// SIGQUIT end the session at the next key wait (SessionEnded). Ctrl+C is a
// key, not a signal.
class TerminalBackend : public Backend {
public:
    // stdin/stdout. Throws std::runtime_error, with a one-line reason and the
    // terminal untouched, when they are not a terminal or TERM names none
    // that can place the cursor (services/terminal_type.h). COLOURS comes
    // from the settings.
    explicit TerminalBackend(const Settings& settings);
    ~TerminalBackend() override;

    void present(const ScreenModel& model) override;
    std::optional<PcKey> pollKey(int timeoutMs) override;
    void bell() override;
    int inputDescriptor() const override;

    // Leaves the alternate screen and writes lines 1 to the last non-blank
    // line of the model to the normal screen, the cursor below them, so that
    // the program's last words stay readable.
    void leaveWithFinalScreen(const ScreenModel& model);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace meridock
