#include "services/terminal/terminal_writer.h"

#include "services/terminal/ascii_lookalike.h"
#include "services/base/cp437.h"

namespace meridock {
namespace {

// PC colour bits (blue 1, green 2, red 4) to the ANSI colour number (red 1,
// green 2, blue 4).
constexpr int ansiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// An update longer than this hides the cursor while it draws, so that the
// cursor is not seen running over the screen.
constexpr size_t kHideCursorAbove = 64;

void appendNumber(std::string& out, int n) {
    if (n >= 10) appendNumber(out, n / 10);
    out += static_cast<char>('0' + n % 10);
}

}  // namespace

std::string TerminalWriter::sgr(uint8_t attribute) const {
    int foreground = ansiColour(attribute & 0x07);
    int background = ansiColour((attribute >> 4) & 0x07);
    bool bright = attribute & 0x08;
    std::string out = "\x1b[0";
    if (attribute & 0x80) out += ";5";
    if (colours_ == Colours::Eight) {
        if (bright) out += ";1";
        out += ';';
        appendNumber(out, 30 + foreground);
    } else {
        out += ';';
        appendNumber(out, (bright ? 90 : 30) + foreground);
    }
    out += ';';
    appendNumber(out, 40 + background);
    out += 'm';
    return out;
}

void TerminalWriter::appendCharacter(std::string& out, uint8_t character) const {
    if (characters_ == Characters::Ascii)
        out += asciiLookalike(character);
    else
        appendUtf8(out, cp437ToUnicode(character));
}

void TerminalWriter::moveTo(std::string& out, Position at) {
    if (at == terminalCursor_) return;
    out += "\x1b[";
    appendNumber(out, at.line);
    out += ';';
    appendNumber(out, at.column);
    out += 'H';
    terminalCursor_ = at;
}

std::string TerminalWriter::update(const ScreenModel& model) {
    if (!valid_) {
        pen_ = -1;
        terminalCursor_.reset();
        cursorShown_ = -1;
    }
    std::string body;
    for (int cell = 0; cell < kScreenCells; ++cell) {
        const Cell& c = model.cells[cell];
        if (valid_ && c == shown_.cells[cell]) continue;
        moveTo(body, positionOfCell(cell));
        if (c.attribute != pen_) {
            body += sgr(c.attribute);
            pen_ = c.attribute;
        }
        appendCharacter(body, c.character);
        shown_.cells[cell] = c;
        // With autowrap off the cursor sticks at the last column.
        if (++terminalCursor_->column > kScreenColumns) terminalCursor_.reset();
    }
    valid_ = true;

    std::string out;
    bool hide = body.size() > kHideCursorAbove && cursorShown_ != 0;
    if (hide) out += "\x1b[?25l";
    out += body;
    if (model.cursorVisible) {
        moveTo(out, model.cursor);
        if (hide || cursorShown_ != 1) out += "\x1b[?25h";
        cursorShown_ = 1;
    } else {
        if (!hide && cursorShown_ != 0) out += "\x1b[?25l";
        cursorShown_ = 0;
    }
    return out;
}

}  // namespace meridock
