#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "services/screen/screen_model.h"

namespace meridock {

// Turns the screen model into what a terminal needs to show it: UTF-8 text
// (code page 437 mapped to Unicode) with one full SGR per change of
// attribute, and cursor moves. It remembers what it has sent, so each
// update carries only the cells that changed since the last one. The
// terminal is expected to have autowrap off.
class TerminalWriter {
public:
    enum class Colours { Sixteen, Eight };  // Eight: bold stands for bright
    // Ascii: plain ASCII look-alikes for a terminal that cannot show UTF-8.
    enum class Characters { Utf8, Ascii };
    explicit TerminalWriter(Colours colours = Colours::Sixteen,
                            Characters characters = Characters::Utf8)
        : colours_(colours), characters_(characters) {}

    // The bytes that bring the terminal from the last update to the model;
    // every cell after construction or invalidate().
    std::string update(const ScreenModel& model);
    // The terminal's content, pen and cursor are no longer known.
    void invalidate() { valid_ = false; }

    // "ESC[0;5;97;44m" for an attribute byte.
    std::string sgr(uint8_t attribute) const;
    // Appends what the terminal shows for a code page 437 character.
    void appendCharacter(std::string& out, uint8_t character) const;

private:
    void moveTo(std::string& out, Position at);

    Colours colours_;
    Characters characters_;
    ScreenModel shown_;
    bool valid_ = false;
    int pen_ = -1;                            // attribute of the last SGR sent, -1 unknown
    std::optional<Position> terminalCursor_;  // where the terminal's cursor is, if known
    int cursorShown_ = -1;                    // 1 shown, 0 hidden, -1 unknown
};

}  // namespace meridock
