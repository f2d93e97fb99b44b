/*
 * Keeps a model of the screen and, with each change to it, appends the terminal bytes that make
 * the same change to output_. Text goes cell by cell through put, while clear and scrollUp change
 * many cells with one short sequence. The remembered terminal position and colour let moves and
 * colour changes be skipped when nothing would differ, so they must match what the bytes in
 * output_ really do. The caller collects those bytes with takeOutput.
 */
#include "lister/text_screen.h"

#include <array>
#include <utility>

#include "services/base/cp437.h"

namespace meridock {
namespace {

constexpr uint8_t kLightGreyOnBlack = 0x07;
constexpr char kAutowrapOff[] = "\x1b[?7l";
constexpr char kAutowrapOn[] = "\x1b[?7h";
constexpr char kIndex[] =
    "\x1b"
    "D";  // down one line; scrolls at the bottom margin

// PC colour numbers (bit 0 blue, 1 green, 2 red) to ANSI ones (bit 0 red, 1 green, 2 blue).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

std::string csi(int a, int b, char final) {
    return "\x1b[" + std::to_string(a) + ';' + std::to_string(b) + final;
}

}  // namespace

TextScreen::TextScreen(Palette palette) : palette_(palette) { output_ = kAutowrapOff; }

// For 0x1E the foreground is 14 and the background 1: Sixteen gives 90 + 3 and 40 + 4, so "93;44",
// and Eight gives "1;33;44". The leading 0 clears any blink or bold left by the attribute before.
std::string TextScreen::sgr(uint8_t attribute, Palette palette) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    std::string text = "\x1b[0;";
    if (attribute & 0x80) text += "5;";
    if (foreground >= 8 && palette == Palette::Eight) text += "1;";
    int base = foreground >= 8 && palette == Palette::Sixteen ? 90 : 30;
    text += std::to_string(base + kAnsiColour[foreground & 7]) + ';' +
            std::to_string(40 + kAnsiColour[background]) + 'm';
    return text;
}

void TextScreen::moveTerminalCursor(int line, int column) {
    if (terminalLine_ == line && terminalColumn_ == column) return;
    output_ += csi(line, column, 'H');
    terminalLine_ = line;
    terminalColumn_ = column;
}

void TextScreen::setTerminalAttribute(uint8_t attribute) {
    if (terminalAttribute_ == attribute) return;
    output_ += sgr(attribute, palette_);
    terminalAttribute_ = attribute;
}

void TextScreen::put(int line, int column, uint8_t character, uint8_t attribute) {
    model_.at(line, column) = Cell{character, attribute};
    moveTerminalCursor(line, column);
    setTerminalAttribute(attribute);
    appendUtf8(output_, cp437ToUnicode(character));
    // With autowrap off the cursor stays on column 80.
    if (column < kScreenColumns) ++terminalColumn_;
}

void TextScreen::clear() {
    model_.cells.fill(Cell{' ', kLightGreyOnBlack});
    // The colour goes first because the terminal erases in its current background.
    setTerminalAttribute(kLightGreyOnBlack);
    output_ += "\x1b[H\x1b[2J";
    terminalLine_ = terminalColumn_ = 1;
}

void TextScreen::write(int line, int column, std::string_view text, uint8_t attribute) {
    currentAttribute_ = attribute;
    for (char c : text) {
        put(line, column, static_cast<uint8_t>(c), attribute);
        if (++column <= kScreenColumns) continue;
        column = 1;
        if (++line > kScreenLines) {
            scrollUp(1, kScreenLines, kLightGreyOnBlack);
            line = kScreenLines;
        }
    }
}

void TextScreen::setLineAttribute(int line, uint8_t attribute) {
    for (int column = 1; column <= kScreenColumns; ++column)
        put(line, column, model_.at(line, column).character, attribute);
}

void TextScreen::scrollUp(int firstLine, int lastLine, uint8_t blankAttribute) {
    // Going from the top down, each line is copied before it is overwritten.
    for (int line = firstLine; line < lastLine; ++line)
        for (int column = 1; column <= kScreenColumns; ++column)
            model_.at(line, column) = model_.at(line + 1, column);
    for (int column = 1; column <= kScreenColumns; ++column)
        model_.at(lastLine, column) = Cell{' ', blankAttribute};

    // The region's bottom margin, the colour of the new line, one index; then
    // the region back to the whole screen (which homes the cursor).
    output_ += csi(firstLine, lastLine, 'r');
    // Sent directly, since setting the margins has moved the cursor and the remembered position no
    // longer holds. The index scrolls only from the bottom margin.
    output_ += csi(lastLine, 1, 'H');
    setTerminalAttribute(blankAttribute);
    output_ += kIndex;
    output_ += "\x1b[r";
    terminalLine_ = terminalColumn_ = 1;
}

void TextScreen::finish(int line, int column) {
    moveTerminalCursor(line, column);
    output_ += "\x1b[0m";
    output_ += kAutowrapOn;
    // The reset colour matches no attribute, so a later write sends its own again.
    terminalAttribute_ = -1;
}

std::string TextScreen::lineText(int line) const {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column)
        text += static_cast<char>(model_.at(line, column).character);
    return text;
}

// The remembered position and colour carry over, so successive pieces must reach the same terminal
// in order.
std::string TextScreen::takeOutput() { return std::exchange(output_, {}); }

}  // namespace meridock
