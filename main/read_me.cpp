#include "main/read_me.h"

#include <algorithm>

#include "services/base/fixed_text.h"
#include "services/base/supplied_files.h"
#include "services/files/text_file.h"
#include "services/screen/key_wait.h"
#include "services/screen/keys.h"
#include "services/screen/screen.h"

namespace meridock {

namespace {

constexpr size_t kLineLength = 80;
constexpr std::string_view kEndMarker = ":::::::::: T H E    E N D ::::::::::";

// The notice: a 66-column panel at column 8, the text one column inside.
constexpr int kPanelColumn = 8;
constexpr int kPanelWidth = 66;
constexpr int kInnerWidth = kPanelWidth - 2;
constexpr TextStyle kTitleStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr TextStyle kPanelStyle = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kKeyWordStyle = brightStyle(colour::kYellow, colour::kBlue);

struct NoticeLine {
    int line;
    std::string_view text;
};
constexpr NoticeLine kNoticeText[] = {
    {5, " There is a file called \"A-READ.1ST\" present with this program. "},
    {7, " It tells you about all the options in the \"MERIDOCK\" system.   "},
    {9, " If you have not read it yet, it may help you to view it with   "},
    {10, " your favorite browsing program like \"LIST\" or you can bring    "},
    {11, " it up when finished with this screen.                          "},
    {13, " Another information file is provided called \"A-READ.2ND\". It   "},
    {14, " will give you additional information about our programs.       "},
    {16, "        Hit ENTER to read A-READ.1ST or ESC to bypass.          "},
};
constexpr bool noticeFits() {
    for (const NoticeLine& n : kNoticeText)
        if (n.text.size() != kInnerWidth) return false;
    return true;
}
static_assert(noticeFits());

struct Highlight {
    Position at;
    std::string_view text;
};
constexpr Highlight kNoticeKeys[] = {{{16, 21}, "ENTER"}, {{16, 49}, "ESC"}};

void drawNotice(Screen& screen) {
    screen.clearScreen();
    screen.display(Position{3, 31}, "Please Read This!", kTitleStyle);
    const std::string rule(kInnerWidth, '\xCD');
    screen.display(Position{4, kPanelColumn}, '\xD5' + rule + '\xB8', kPanelStyle);
    for (int line = 5; line <= 16; ++line) {
        std::string inside(kInnerWidth, ' ');
        for (const NoticeLine& n : kNoticeText)
            if (n.line == line) inside = n.text;
        screen.display(Position{line, kPanelColumn}, '\xB3' + inside + '\xB3', kPanelStyle);
    }
    screen.display(Position{17, kPanelColumn}, '\xD4' + rule + '\xBE', kPanelStyle);
    for (const Highlight& h : kNoticeKeys) screen.display(h.at, h.text, kKeyWordStyle);
}

// The viewer's frame: rules on lines 1 and 24, the key help on line 25.
constexpr TextStyle kRuleStyle = brightStyle(colour::kYellow, colour::kRed);
constexpr TextStyle kHelpStyle = brightStyle(colour::kYellow, colour::kBlue);
constexpr TextStyle kTextStyle = style(colour::kWhite, colour::kBlack);
constexpr std::string_view kViewerHelp =
    "Move around with ARROWS-PGUP-PGDN....ESC to stop reading.";
constexpr int kFirstTextLine = 2, kLastTextLine = 23;

// Draws the page from the top line on; gives P, the number of the text line
// after the last one shown.
long drawPage(Screen& screen, const ReadMeText& text, long top) {
    long n = top;
    for (int line = kFirstTextLine; line <= kLastTextLine; ++line) {
        if (n <= static_cast<long>(text.count)) {
            screen.display(Position{line, 1}, text.line(n), kTextStyle);
            ++n;
        } else {
            screen.display(Position{line, 1}, std::string(kLineLength, ' '), kTextStyle);
        }
    }
    return n;
}

// The new top line for a key: P, or this far before it. Ordinary characters
// (ENTER included) go on at P; extended keys not in the table (Down among
// them) go back 21.
struct PagingKey {
    uint8_t scan;
    long back;
};
constexpr PagingKey kPagingKeys[] = {{key::kPgDn, 0}, {key::kPgUp, 44}, {key::kUp, 23}};
constexpr long kOtherExtendedKeyBack = 21;

long nextTop(PcKey k, long p) {
    if (!k.extended()) return p;
    for (const PagingKey& paging : kPagingKeys)
        if (paging.scan == k.scan) return p - paging.back;
    return p - kOtherExtendedKeyBack;
}

}  // namespace

bool loadReadMe(ReadMeText& text, const Settings& settings) {
    text.lines.fill(std::string(kLineLength, ' '));
    text.count = 0;
    TextFile file(settings, kLineLength);
    // A supplied file: the office's own copy, else the installed system's.
    const bool opened = file.openInput(suppliedFileName("A-READ.1ST")).ok();
    if (opened) {
        size_t n = 1;
        std::string line;
        while (file.readNext(line).ok()) {
            text.lines[n - 1] = line;
            n = std::min(n + 1, ReadMeText::kMaxLines);
        }
        n = std::min(n + 3, ReadMeText::kMaxLines);
        text.lines[n - 1] = std::string(20, ' ') + std::string(kEndMarker) + std::string(24, ' ');
        text.count = n;
    }
    return opened;
}

void viewReadMe(Screen& screen, const ReadMeText& text) {
    screen.clearScreen();
    const std::string rule(kLineLength, '\xCD');
    screen.display(Position{1, 1}, rule, kRuleStyle);
    screen.display(Position{24, 1}, rule, kRuleStyle);
    screen.display(Position{25, 11}, kViewerHelp, kHelpStyle);
    long top = 1;
    for (;;) {
        top = std::max(top, 1L);
        const long p = drawPage(screen, text, top);
        screen.setCursor({25, 80});
        const PcKey k = screen.readPcKey();
        if (k == key::plain(key::kEsc)) return;
        top = nextTop(k, p);
        if (top > static_cast<long>(text.count)) top = 1;
    }
}

void showFirstRunNotice(Screen& screen, const Settings& settings) {
    drawNotice(screen);
    if (waitForEndingKey(screen).isEsc()) return;
    ReadMeText text;
    if (loadReadMe(text, settings)) viewReadMe(screen, text);
}

}  // namespace meridock
