#include "services/programs/child_output_filter.h"

namespace meridock {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kCancel = '\x18';
constexpr char kSubstitute = '\x1a';

bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }
// An escape sequence ends with a final byte (0x30-0x7E) or CAN or SUB;
// libvterm carries out or skips anything else inside it and goes on.
bool endsEscape(char c) { return (c >= 0x30 && c <= 0x7E) || c == kCancel || c == kSubstitute; }

}  // namespace

std::string ChildOutputFilter::pass(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (c == kEscape) {
            state_ = State::Escape;
            out += c;
            continue;
        }
        switch (state_) {
            case State::Text:
                break;
            case State::Escape:
            case State::EscapeIntermediate:
                // libvterm starts a control sequence at '[' after intermediates too.
                if (c == '[') {
                    state_ = State::Sequence;
                    separators_ = 0;
                    dropping_ = false;
                } else if (isIntermediateByte(c)) {
                    state_ = State::EscapeIntermediate;
                } else if (endsEscape(c)) {
                    state_ = State::Text;
                }
                break;
            case State::Sequence:
                // Anything but a final byte, CAN or SUB is taken as part of
                // the sequence: counting too much only ever drops separators.
                if (c == ';' || c == ':') {
                    if (++separators_ >= kMaxParameters) dropping_ = true;
                    if (dropping_) continue;
                } else if (dropping_ && c >= '0' && c <= '9') {
                    continue;
                } else if (isFinalByte(c) || c == kCancel || c == kSubstitute) {
                    state_ = State::Text;
                }
                break;
        }
        out += c;
    }
    return out;
}

}  // namespace meridock
