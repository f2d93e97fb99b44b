#pragma once
#include <string>
#include <string_view>

namespace meridock {

// Stands between a child program's output and the terminal emulator.
// libvterm 0.1.4 keeps at most 16 parameters of a control sequence
// ("ESC [ 1;2;...m") and writes past its table when a sequence has more
// separators (';' or ':'): a child could crash the program with one line.
// The filter passes every byte as it is, except the separators after the
// 16th parameter and the digits that follow them, so such a sequence ends
// as one with its first 16 parameters. It keeps its state across chunks.
class ChildOutputFilter {
public:
    static constexpr int kMaxParameters = 16;

    std::string pass(std::string_view bytes);

private:
    enum class State { Text, Escape, EscapeIntermediate, Sequence };
    State state_ = State::Text;
    int separators_ = 0;
    bool dropping_ = false;  // past the last parameter kept
};

}  // namespace meridock
