#include "editor/reformat.h"

#include <string>
#include <string_view>
#include <utility>

#include "editor/editor_screen.h"
#include "editor/screen_cells.h"
#include "services/base/fixed_text.h"

namespace meridock::qe {

namespace {

constexpr std::string_view kTooBig = "PARA. TOO BIG..ONLY HANDLE 22 LINES MAX..HIT ENTER NOW.";
constexpr int kMessageLine = 25;
constexpr int kMessageColumn = 17;
constexpr int kWaitColumn = 40;
constexpr TextStyle kMessageStyle = brightStyle(colour::kWhite, colour::kGreen);

bool endsLineAtMargin(char c) {
    return c == ' ' || c == '.' || c == ',' || c == '-' || c == ';' || c == ':';
}

bool beginsWithTwoSpaces(std::string_view line) { return line.substr(0, 2) == "  "; }

// Lines appended to the work buffer one after another; lines past 308 are dropped.
class LineAppender {
public:
    LineAppender(TextBuffer& work, int first) : work_(work), next_(first) {}
    void append(std::string_view line) {
        if (next_ <= TextBuffer::kLines) work_.setLine(next_, line);
        ++next_;
    }

private:
    TextBuffer& work_;
    int next_;
};

void skipSpaces(std::string_view stream, size_t& place) {
    while (place < stream.size() && stream[place] == ' ') ++place;
}

}  // namespace

ReformatResult reformatParagraph(const TextBuffer& text, int c, int margin, TextBuffer& work) {
    work.clear();
    if (text.isBlank(c)) return ReformatResult::BlankLine;
    int end = c + 1;  // the first line after the paragraph
    while (end <= TextBuffer::kLines && !text.isBlank(end) && !beginsWithTwoSpaces(text.line(end))) {
        if (end - c == kMaxParagraphLines) return ReformatResult::TooBig;
        ++end;
    }
    for (int n = 1; n < c; ++n) work.setLine(n, text.line(n));

    std::string stream(kMaxParagraphLines * TextBuffer::kWidth, ' ');
    stream.replace(0, static_cast<size_t>(end - c) * TextBuffer::kWidth, text.lines(c, end - c));

    // The spaces before the first word keep the paragraph's indentation.
    size_t place = 0;
    skipSpaces(stream, place);
    int column = static_cast<int>(place) + 1;
    if (column > margin) return ReformatResult::TooBig;

    LineAppender lines(work, c);
    std::string output(TextBuffer::kWidth, ' ');
    while (place < stream.size()) {
        char next = stream[place++];
        if (next == ' ' && place >= 2 && stream[place - 2] == ' ') continue;
        output[column - 1] = next;
        if (column < margin) {
            ++column;
            continue;
        }
        if (!endsLineAtMargin(next)) {
            // The word that crosses the margin goes back to the stream and
            // begins the next line.
            int back = margin;
            while (back >= 1 && output[back - 1] != ' ') {
                output[back - 1] = ' ';
                --place;
                --back;
            }
            if (isBlank(std::string_view(output).substr(0, back))) return ReformatResult::TooBig;
        }
        lines.append(output);
        output.assign(TextBuffer::kWidth, ' ');
        column = 1;
        skipSpaces(stream, place);
    }
    if (!isBlank(output)) lines.append(output);
    for (int n = end; n <= TextBuffer::kLines; ++n) lines.append(text.line(n));
    return ReformatResult::Done;
}

void reformatCommand(Editor& editor) {
    storeWindow(editor);
    switch (reformatParagraph(editor.text, editor.cursorLine(), editor.margin, editor.work)) {
        case ReformatResult::Done: std::swap(editor.text, editor.work); break;
        case ReformatResult::BlankLine: break;
        case ReformatResult::TooBig:
            editor.screen.eraseLine(Position{kMessageLine, 1});
            paint(editor.screen, kMessageLine, kMessageColumn, kTooBig, kMessageStyle);
            editor.screen.setCursor({kMessageLine, kWaitColumn});
            editor.screen.readPcKey();
            break;
    }
    fullRedraw(editor);
}

}  // namespace meridock::qe
