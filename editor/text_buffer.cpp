#include "editor/text_buffer.h"

#include "services/base/fixed_text.h"

namespace meridock::qe {

void TextBuffer::setLine(int n, std::string_view text) {
    text_.replace(offset(n), kWidth, padRight(text, kWidth));
}

void TextBuffer::setLines(int first, std::string_view run) {
    text_.replace(offset(first), run.size(), run);
}

bool TextBuffer::isBlank(int n) const { return meridock::isBlank(line(n)); }

int TextBuffer::lastNonBlankLine() const {
    size_t last = text_.find_last_not_of(' ');
    return last == std::string::npos ? 0 : static_cast<int>(last / kWidth) + 1;
}

}  // namespace meridock::qe
