#include "services/printing/pdf_job.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "services/base/cp437.h"
#include "services/printing/paper.h"
#include "services/base/write_all.h"

namespace meridock {
namespace {

// Points (1/72 inch) throughout.
constexpr double kInch = 72;
constexpr double kMillimetre = kInch / 25.4;
constexpr double kLineHeight = kInch / 6;
constexpr double kWidestPitch = kInch / 10;
// The font size whose characters are 1/10 inch wide, and where the
// baseline sits in a line of 1/6 inch.
constexpr double kFontSizeAt10Cpi = 12;
constexpr double kBaseline = 9.5;
constexpr int kLinesPerSheet = 60;
constexpr const char* kFont = "DejaVu Sans Mono";

// Pages of text: 80 columns between quarter-inch side margins, at 10
// characters an inch where the paper is wide enough (US Letter), a little
// closer on narrower paper (A4).
constexpr int kPageColumns = 80;
constexpr double kPageSide = 0.25 * kInch;
constexpr double kPageTop = 0.5 * kInch;

// Sheets of address labels: the label's size, where the first one sits, and
// the distance from one label to the next across and down.
// One and two across use the two-column sheet (one across its left column).
struct LabelSheet {
    int across;
    int rows;
    double width, height;
    double left, top;
    double pitchAcross, pitchDown;
};
constexpr int kLinesPerLabelRow = 6;  // five label lines and an empty one
constexpr double kLabelPadding = 0.1 * kInch;
// US Letter: 2 x 10 of 4 x 1 inch, 3 x 10 of 2 5/8 x 1 inch.
constexpr LabelSheet kLetterSheets[] = {
    {1, 10, 4 * kInch, 1 * kInch, 0.15625 * kInch, 0.5 * kInch, 4.1875 * kInch, 1 * kInch},
    {2, 10, 4 * kInch, 1 * kInch, 0.15625 * kInch, 0.5 * kInch, 4.1875 * kInch, 1 * kInch},
    {3, 10, 2.625 * kInch, 1 * kInch, 0.1875 * kInch, 0.5 * kInch, 2.75 * kInch, 1 * kInch},
};
// A4: 2 x 7 of 99.1 x 38.1 mm, 3 x 7 of 63.5 x 38.1 mm.
constexpr LabelSheet kA4Sheets[] = {
    {1, 7, 99.1 * kMillimetre, 38.1 * kMillimetre, 4.65 * kMillimetre, 15.15 * kMillimetre,
     101.6 * kMillimetre, 38.1 * kMillimetre},
    {2, 7, 99.1 * kMillimetre, 38.1 * kMillimetre, 4.65 * kMillimetre, 15.15 * kMillimetre,
     101.6 * kMillimetre, 38.1 * kMillimetre},
    {3, 7, 63.5 * kMillimetre, 38.1 * kMillimetre, 7.2 * kMillimetre, 15.15 * kMillimetre,
     66.04 * kMillimetre, 38.1 * kMillimetre},
};
static_assert(kLetterSheets[2].rows * kLinesPerLabelRow == kLinesPerSheet);

// Where the document goes, and the system's error when it could not go.
struct Output {
    int fd;
    int error = 0;
};

cairo_status_t writeToFd(void* closure, const unsigned char* data, unsigned int length) {
    Output& output = *static_cast<Output*>(closure);
    const std::string_view bytes(reinterpret_cast<const char*>(data), length);
    if (writeAll(output.fd, bytes)) return CAIRO_STATUS_SUCCESS;
    if (output.error == 0) output.error = errno;
    return CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

struct PdfJob::Impl {
    Output output;
    Paper paper;
    PaperSize size;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    bool labels = false;
    LabelLayout layout;

    // The sheet being printed: its lines of code page 437 characters, and
    // where the print head is. A label job starts a line above the first
    // label line, so that the run's first line feed reaches it.
    std::vector<std::string> lines = std::vector<std::string>(kLinesPerSheet);
    int line = 0;
    int column = 0;
    bool printedOn = false;
    bool anySheet = false;

    Impl(int descriptor, Paper chosen, const std::string& title)
        : output{descriptor}, paper(chosen), size(paperSize(chosen)) {
        surface = cairo_pdf_surface_create_for_stream(writeToFd, &output, size.width, size.height);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Meridock");
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
        cr = cairo_create(surface);
        cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    }

    ~Impl() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    bool healthy() const {
        return cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    }

    const LabelSheet& sheet() const {
        int across = std::clamp(layout.across, 1, 3);
        return paper == Paper::A4 ? kA4Sheets[across - 1] : kLetterSheets[across - 1];
    }

    int linesPerSheet() const { return labels ? sheet().rows * kLinesPerLabelRow : kLinesPerSheet; }

    double pagePitch() const { return std::min(kWidestPitch, (size.width - 2 * kPageSide) / kPageColumns); }

    // The label slot of a column, and the columns each label of the row has.
    int slotOf(int c) const {
        int width = std::max(layout.columnWidth, 1);
        return std::min(c / width, sheet().across - 1);
    }

    double labelPitch() const {
        double room = sheet().width - 2 * kLabelPadding;
        return std::min(kWidestPitch, room / std::max(layout.columnWidth, 1));
    }

    void put(unsigned char c) {
        if (line < 0) line = 0;  // text before a label job's first line feed
        std::string& cells = lines[size_t(line)];
        if (cells.size() <= size_t(column)) cells.resize(size_t(column) + 1, ' ');
        if (c != ' ') {
            cells[size_t(column)] = char(c);
            printedOn = true;
        }
        ++column;
    }

    void lineFeed() {
        if (++line >= linesPerSheet()) {
            endSheet();
            line = 0;
        }
    }

    void formFeed() {
        endSheet();
        line = 0;
    }

    // Sets one run of characters with each at its own column.
    void showRun(std::string_view cells, double x, double baseline, double pitch) {
        std::string utf8;
        for (unsigned char c : cells) appendUtf8(utf8, c < 0x80 ? char32_t(c) : cp437ToUnicode(c));
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
        cairo_glyph_t* glyphs = nullptr;
        int glyphCount = 0;
        cairo_text_cluster_t* clusters = nullptr;
        int clusterCount = 0;
        cairo_text_cluster_flags_t flags{};
        if (cairo_scaled_font_text_to_glyphs(font, x, baseline, utf8.data(), int(utf8.size()), &glyphs, &glyphCount,
                                             &clusters, &clusterCount, &flags) != CAIRO_STATUS_SUCCESS)
            return;
        // One glyph a character (the font is not shaped): each goes to its column.
        for (int i = 0; i < glyphCount; ++i) {
            glyphs[i].x = x + i * pitch;
            glyphs[i].y = baseline;
        }
        cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), glyphs, glyphCount, clusters, clusterCount, flags);
        cairo_glyph_free(glyphs);
        cairo_text_cluster_free(clusters);
    }

    // The part of a line from `first` to before `end`, without the spaces at
    // either end, set from `x` (where column `first` is).
    void showCells(const std::string& cells, size_t first, size_t end, double x, double baseline, double pitch) {
        end = std::min(end, cells.size());
        size_t from = cells.find_first_not_of(' ', first);
        if (from == std::string::npos || from >= end) return;
        size_t to = cells.find_last_not_of(' ', end - 1) + 1;
        showRun(std::string_view(cells).substr(from, to - from), x + double(from - first) * pitch, baseline, pitch);
    }

    void drawPage() {
        double pitch = pagePitch();
        cairo_set_font_size(cr, kFontSizeAt10Cpi * pitch / kWidestPitch);
        double left = (size.width - kPageColumns * pitch) / 2;
        for (int l = 0; l < kLinesPerSheet; ++l)
            showCells(lines[size_t(l)], 0, std::string::npos, left, kPageTop + l * kLineHeight + kBaseline, pitch);
    }

    void drawLabels() {
        const LabelSheet& s = sheet();
        double pitch = labelPitch();
        int width = std::max(layout.columnWidth, 1);
        cairo_set_font_size(cr, kFontSizeAt10Cpi * pitch / kWidestPitch);
        for (int l = 0; l < linesPerSheet(); ++l) {
            // The five lines of a label in the middle of its height.
            int row = l / kLinesPerLabelRow, lineInLabel = l % kLinesPerLabelRow;
            double baseline = s.top + row * s.pitchDown + (s.height - (kLinesPerLabelRow - 1) * kLineHeight) / 2 +
                              lineInLabel * kLineHeight + kBaseline;
            for (int slot = 0; slot < s.across; ++slot) {
                size_t first = size_t(slot * width);
                size_t end = slot == s.across - 1 ? std::string::npos : first + size_t(width);
                double x = s.left + slot * s.pitchAcross + kLabelPadding;
                showCells(lines[size_t(l)], first, end, x, baseline, pitch);
            }
        }
    }

    void endSheet() {
        if (printedOn) {
            if (labels)
                drawLabels();
            else
                drawPage();
            cairo_show_page(cr);
            anySheet = true;
        }
        for (std::string& cells : lines) cells.clear();
        printedOn = false;
    }
};

PdfJob::PdfJob(int fd, Paper paper, const std::string& title)
    : impl_(std::make_unique<Impl>(fd, paper, title)) {}

PdfJob::~PdfJob() = default;

void PdfJob::setLabels(LabelLayout layout) {
    impl_->labels = true;
    impl_->layout = layout;
    if (impl_->line >= impl_->linesPerSheet()) impl_->formFeed();
    impl_->lines.resize(size_t(impl_->linesPerSheet()));
    if (!impl_->printedOn) impl_->line = -1;
}

bool PdfJob::feed(std::string_view bytes) {
    Impl& job = *impl_;
    for (unsigned char c : bytes) {
        switch (c) {
            case '\r': job.column = 0; break;
            case '\n': job.lineFeed(); break;
            case '\f': job.formFeed(); break;
            case '\t': job.column = (job.column / 8 + 1) * 8; break;
            case '\b': job.column = std::max(job.column - 1, 0); break;
            default:
                if (c >= 0x20 && c != 0x7F) job.put(c);
        }
    }
    return job.healthy();
}

int PdfJob::writeError() const { return impl_->output.error; }

bool PdfJob::finish() {
    Impl& job = *impl_;
    job.endSheet();
    // A job that printed nothing is one empty sheet, as a document needs a page.
    if (!job.anySheet) cairo_show_page(job.cr);
    cairo_surface_finish(job.surface);
    return job.healthy();
}

}  // namespace meridock
