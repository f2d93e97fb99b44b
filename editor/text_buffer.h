#pragma once
#include <string>
#include <string_view>

namespace meridock::qe {

// The letter text: 308 lines of exactly 80 characters, spaces where nothing
// was typed. It has no stored length; the end of the text is its last
// non-blank line.
class TextBuffer {
public:
    static constexpr int kLines = 308;
    static constexpr int kWidth = 80;

    TextBuffer() : text_(kLines * kWidth, ' ') {}

    void clear() { text_.assign(kLines * kWidth, ' '); }

    // Line n (1-308), 80 characters.
    std::string_view line(int n) const { return lines(n, 1); }
    // Lines first to first + count - 1 as one run of count * 80 characters.
    std::string_view lines(int first, int count) const {
        return std::string_view(text_).substr(offset(first), static_cast<size_t>(count) * kWidth);
    }
    // Line n becomes the text, cut or filled with spaces to 80 characters.
    void setLine(int n, std::string_view text);
    // Lines first onward become the run of characters (a multiple of 80).
    void setLines(int first, std::string_view run);

    bool isBlank(int n) const;
    // The last non-blank line, 0 when every line is blank.
    int lastNonBlankLine() const;

    friend bool operator==(const TextBuffer&, const TextBuffer&) = default;

private:
    static size_t offset(int n) { return static_cast<size_t>(n - 1) * kWidth; }
    std::string text_;
};

}  // namespace meridock::qe
