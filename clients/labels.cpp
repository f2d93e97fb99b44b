#include "clients/labels.h"

#include <algorithm>
#include <array>
#include <string>

#include "clients/message_line.h"
#include "clients/name_lines.h"
#include "office/main_state.h"
#include "services/printing/printer.h"
#include "services/services.h"

namespace meridock {

namespace {

// Configuration lines read.
constexpr size_t kPrinterLine = 1;
constexpr size_t kLabelsLine = 2;

// Six entries of width and count: dot matrix 1, 2, 3 across, then laser.
constexpr LabelGeometry kGeometries[] = {{36, 1}, {36, 2}, {28, 3}, {36, 1}, {42, 2}, {28, 3}};

constexpr size_t kSlots = 3;
constexpr size_t kLabelLines = 5;
constexpr size_t kLabelLength = 40;
constexpr size_t kPrintLength = 80;

constexpr std::string_view kJobTitle = "Meridock labels";
constexpr std::string_view kHaltNotice = "Hit any key to halt labeling.";
constexpr std::string_view kHaltQuestion = "Hit ENTER to continue or ESC to Quit Labels.";
constexpr Position kHaltNoticeAt{6, 24};
constexpr Position kHaltQuestionAt{6, 17};
constexpr TextStyle kHaltNoticeStyle = brightStyle(colour::kWhite, colour::kRed);
constexpr TextStyle kHaltQuestionStyle = brightStyle(colour::kWhite, colour::kBlue);

using Label = std::array<std::string, kLabelLines>;

Label emptyLabel() {
    Label label;
    label.fill(std::string(kLabelLength, ' '));
    return label;
}

// The client's five label lines, blank lines closed up to the bottom.
Label labelFor(const ClientRecord& client) {
    Label label = emptyLabel();
    auto line = [&](size_t n, std::string_view text) { label[n - 1] = padRight(text, kLabelLength); };
    if (client.isCompany() && !isBlank(client.get(client::kContact))) {
        line(1, client.get(client::kContact));
        line(2, client.get(client::kName));
    } else if (client.isCompany()) {
        line(1, client.get(client::kName));
    } else {
        line(1, nameLine(client));
    }
    line(3, client.get(client::kAddress1));
    line(4, client.get(client::kAddress2));
    line(5, cityLine(client));
    std::stable_partition(label.begin(), label.end(),
                          [](const std::string& text) { return !isBlank(text); });
    return label;
}

// The labels of the row being filled and the printing of it.
class LabelRow {
public:
    // On sheets of labels (a PDF or CUPS job) a line is as long as its
    // labels; else it is a print line of 80 columns.
    LabelRow(Printer& printer, LabelGeometry geometry, bool onSheets)
        : printer_(printer),
          geometry_(geometry),
          lineLength_(onSheets ? size_t(geometry.across * geometry.width) : kPrintLength) {
        clear();
    }

    // The client's label in the next slot; a full row is printed first.
    void add(const ClientRecord& client) {
        if (++count_ > geometry_.across) print();
        slots_[next_++] = labelFor(client);
    }

    // The row as far as it is filled, if it holds any text.
    void finish() {
        bool any = std::any_of(slots_.begin(), slots_.end(), [](const Label& label) {
            return !isBlank(label[0]);
        });
        if (any) print();
    }

    // False once a line could not be printed: the run stops there.
    bool printing() const { return printing_; }

  private:
    void clear() {
        slots_.fill(emptyLabel());
        next_ = 0;
    }

    // Each label line: the first `width` characters of each label at
    // columns 1, width + 1 and 2 x width + 1. On a print line the last label
    // keeps what fits up to column 80; on sheets every label keeps its width.
    void print() {
        const size_t width = size_t(geometry_.width);
        for (size_t n = 0; n < kLabelLines; ++n) {
            std::string line(lineLength_, ' ');
            for (size_t slot = 0; slot < size_t(geometry_.across); ++slot) {
                size_t column = slot * width;
                if (column >= lineLength_) continue;
                size_t kept = std::min(width, lineLength_ - column);
                line.replace(column, kept, slots_[slot][n], 0, kept);
            }
            keep(printer_.writeAdvancing(1, line));
        }
        keep(printer_.writeAdvancing(1, {}));
        clear();
        count_ = 1;
    }

    void keep(FileStatus written) { printing_ = printing_ && written.ok(); }

    Printer& printer_;
    bool printing_ = true;
    LabelGeometry geometry_;
    size_t lineLength_;
    std::array<Label, kSlots> slots_;
    size_t next_ = 0;
    int count_ = 0;  // labels in the row, the one being added included
};

// On ENTER the question's line is cleared and the halt notice is back.
constexpr HaltQuestion kHalt = {kHaltQuestionAt, kHaltQuestion, kHaltQuestionStyle, 6, 6,
                                kHaltNoticeAt,   kHaltNotice,   kHaltNoticeStyle};

}  // namespace

LabelGeometry labelGeometry(char printer, char labels) {
    int base = printer == 'L' || printer == 'l' ? 4 : 1;
    int index = labels >= '1' && labels <= '3' ? base + (labels - '1') : std::max(1, base - 1);
    return kGeometries[index - 1];
}

void printLabels(MainState& state, RunFor who) {
    Screen& screen = state.services.screen;
    if (!printerReady(screen)) return;
    screen.clearScreen();
    screen.display(kHaltNoticeAt, kHaltNotice, kHaltNoticeStyle);
    Printer printer(state.services.settings);
    if (!openPrintJob(screen, printer, kJobTitle)) return;
    const LabelGeometry geometry =
        labelGeometry(state.config.value(kPrinterLine)[0], state.config.value(kLabelsLine)[0]);
    bool onSheets = printer.setLabelLayout({geometry.across, geometry.width});
    LabelRow row(printer, geometry, onSheets);
    RunOrder order(state, who);
    while (row.printing()) {
        auto client = order.next();
        if (!client || (haltKeyPressed(screen) && !goOnAfterHalt(screen, kHalt))) break;
        row.add(*client);
    }
    row.finish();
    closePrintJob(screen, printer);
}

}  // namespace meridock
