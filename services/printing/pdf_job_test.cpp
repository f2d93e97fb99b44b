#include "services/printing/pdf_job.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "services/printing/printer.h"
#include "services/base/settings.h"
#include "services/printing/pdf_testing.h"
#include "services/testing.h"

namespace meridock {
namespace {

using testing::find;
using testing::havePopplerTools;
using testing::output;
using testing::pageCount;
using testing::pageText;
using testing::Word;
using testing::wordsOf;

// A line the job must take.
void sent(FileStatus written) { EXPECT_EQ(written, status::kSuccess) << written.text(); }

// Points (1/72 inch), as pdftotext gives them and pdftoppm at 72 dots an inch.
constexpr double kInch = 72;

// Prints one job to a PDF in OUT/ on the paper given; the document's path.
std::string printPdf(const std::function<void(Printer&)>& lines, std::string_view paper = "letter") {
    Settings settings = Settings::parse("PRINTER=pdf:OUT\nPAPER=" + std::string(paper));
    Printer printer(settings);
    EXPECT_EQ(printer.openOutput(), status::kSuccess);
    lines(printer);
    EXPECT_EQ(printer.close(), status::kSuccess);
    return printer.lastDestination();
}

// A page rendered in grey at 72 dots an inch: one byte a point.
struct Raster {
    int width = 0, height = 0;
    std::string pixels;
    bool inkIn(double x0, double y0, double x1, double y1) const {
        for (int y = std::max(0, int(y0)); y < std::min(height, int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(width, int(x1)); ++x)
                if (static_cast<unsigned char>(pixels[size_t(y * width + x)]) < 128) return true;
        return false;
    }
};

Raster render(const std::string& pdf, int page) {
    std::string pgm = output("pdftoppm -r 72 -gray -singlefile -f " + std::to_string(page) + " -l " +
                             std::to_string(page) + " '" + pdf + "'");
    Raster raster;
    int maxValue = 0, consumed = 0;
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &raster.width, &raster.height, &maxValue, &consumed) != 3)
        return raster;
    raster.pixels = pgm.substr(size_t(consumed) + 1);
    if (raster.pixels.size() != size_t(raster.width * raster.height)) raster = {};
    return raster;
}

// A letter as the letter run prints it: the date after six lines, the
// address, the body, then a second sheet with "(Continued)".
void twoPageLetter(Printer& p) {
    sent(p.writeAdvancing(6, "    July 5, 1992"));
    sent(p.writeAdvancing(2, ""));
    sent(p.writeAdvancing(1, "    Mr. John Smith, Jr."));
    sent(p.writeAdvancing(1, "    12 Elm St"));
    sent(p.writeAdvancing(3, "    Dear John:"));
    sent(p.writeAdvancing(2, ""));
    for (int n = 1; n <= 30; ++n)
        sent(p.writeAdvancing(1, "    Body line " + std::to_string(n) + " 1234567890"));
    sent(p.writeNewPage(""));
    sent(p.writeAdvancing(6, ""));
    sent(p.writeAdvancing(1, "(Continued)"));
    sent(p.writeAdvancing(2, ""));
    sent(p.writeAdvancing(1, "    Caf\x82 au lait \xB0\xB1\xB2 the last line"));
    sent(p.writeAdvancing(3, "    Best Wishes,"));
    sent(p.writeNewPage(""));  // the sheet is ejected: no third page
}

TEST(PdfJobTest, ALetterOfTwoSheets) {
    if (!havePopplerTools()) GTEST_SKIP() << "pdftoppm, pdftotext and pdfinfo (poppler-utils) are not installed";
    testing::OfficeFolder folder;
    std::string pdf = printPdf(twoPageLetter);
    EXPECT_EQ(pdf, "OUT/JOB0001.PDF");
    ASSERT_TRUE(folder.read(pdf).starts_with("%PDF-"));
    EXPECT_EQ(pageCount(pdf), 2);
    EXPECT_NE(output("pdfinfo '" + pdf + "'").find("612 x 792 pts (letter)"), std::string::npos);

    std::string first = pageText(pdf, 1), second = pageText(pdf, 2);
    EXPECT_NE(first.find("July 5, 1992"), std::string::npos) << first;
    EXPECT_NE(first.find("Dear John:"), std::string::npos);
    EXPECT_NE(first.find("Body line 30 1234567890"), std::string::npos);
    EXPECT_EQ(first.find("(Continued)"), std::string::npos);
    EXPECT_NE(second.find("(Continued)"), std::string::npos) << second;
    EXPECT_NE(second.find("Caf\xC3\xA9 au lait \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 the last line"), std::string::npos);

    // Column 5 is half an inch from the quarter-inch margin; line 7 one inch
    // below the half-inch margin; ten characters take an inch.
    std::vector<Word> words = wordsOf(pdf, 1);
    const Word* july = find(words, "July");
    ASSERT_NE(july, nullptr);
    EXPECT_NEAR(july->xMin, 0.25 * kInch + 4 * 7.2, 0.5);
    EXPECT_NEAR(july->yMax, 0.5 * kInch + 7 * 12, 3);
    const Word* digits = find(words, "1234567890");
    ASSERT_NE(digits, nullptr);
    EXPECT_NEAR(digits->xMax - digits->xMin, 1 * kInch, 0.5);
    std::vector<Word> secondWords = wordsOf(pdf, 2);
    const Word* continued = find(secondWords, "(Continued)");
    ASSERT_NE(continued, nullptr);
    EXPECT_NEAR(continued->xMin, 0.25 * kInch, 0.5);

    // Rendered: ink on the date's line from column 5, none above it.
    Raster page = render(pdf, 1);
    ASSERT_EQ(page.width, 612);
    ASSERT_EQ(page.height, 792);
    double dateTop = 0.5 * kInch + 6 * 12;
    EXPECT_TRUE(page.inkIn(46, dateTop, 60, dateTop + 12));
    EXPECT_FALSE(page.inkIn(0, 0, 612, dateTop));
    EXPECT_FALSE(page.inkIn(0, dateTop, 46, dateTop + 12));
    Raster next = render(pdf, 2);
    double continuedTop = 0.5 * kInch + 7 * 12;
    EXPECT_TRUE(next.inkIn(18, continuedTop, 30, continuedTop + 12));
    EXPECT_FALSE(next.inkIn(0, 0, 612, continuedTop));
}

// Label rows as the label run prints them: five lines of 80 columns with
// the labels at columns 1, width + 1 and 2 x width + 1, then an empty line.
void printLabels(Printer& p, int count, LabelLayout layout) {
    p.setLabelLayout(layout);
    for (int first = 1; first <= count; first += layout.across) {
        for (int line = 1; line <= 5; ++line) {
            std::string text(80, ' ');
            for (int slot = 0; slot < layout.across && first + slot <= count; ++slot) {
                char label[48];
                std::snprintf(label, sizeof label, line == 1 ? "LABEL%02d" : "Line%d", line == 1 ? first + slot : line);
                text.replace(size_t(slot * layout.columnWidth), std::strlen(label), label);
            }
            sent(p.writeAdvancing(1, text));
        }
        sent(p.writeAdvancing(1, ""));
    }
}

TEST(PdfJobTest, LabelsThreeAcrossOnSheetsOfThirty) {
    if (!havePopplerTools()) GTEST_SKIP() << "pdftoppm, pdftotext and pdfinfo (poppler-utils) are not installed";
    testing::OfficeFolder folder;
    std::string pdf = printPdf([](Printer& p) { printLabels(p, 31, {3, 28}); });
    EXPECT_EQ(pageCount(pdf), 2);

    // 2 5/8 x 1 inch labels, the first 3/16 inch from the left and half an
    // inch from the top, 2 3/4 inch apart; the text a tenth of an inch in.
    std::vector<Word> words = wordsOf(pdf, 1);
    for (int n = 1; n <= 30; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "LABEL%02d", n);
        const Word* w = find(words, name);
        ASSERT_NE(w, nullptr) << name;
        int row = (n - 1) / 3, column = (n - 1) % 3;
        double left = 0.1875 * kInch + column * 2.75 * kInch, top = 0.5 * kInch + row * kInch;
        EXPECT_NEAR(w->xMin, left + 0.1 * kInch, 0.5) << name;
        EXPECT_GT(w->yMin, top) << name;
        EXPECT_LT(w->yMax, top + 0.35 * kInch) << name;
    }
    std::vector<Word> second = wordsOf(pdf, 2);
    const Word* last = find(second, "LABEL31");
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->xMin, 0.1875 * kInch + 0.1 * kInch, 0.5);
    EXPECT_EQ(find(second, "LABEL30"), nullptr);

    // Rendered: every label's five lines inside the label, nothing between
    // the columns of labels or in the margins.
    Raster sheet = render(pdf, 1);
    ASSERT_EQ(sheet.width, 612);
    for (int column = 0; column < 3; ++column) {
        double left = 0.1875 * kInch + column * 2.75 * kInch;
        EXPECT_TRUE(sheet.inkIn(left, 36, left + 2.625 * kInch, 36 + 10 * kInch)) << column;
        if (column < 2) {
            EXPECT_FALSE(sheet.inkIn(left + 2.625 * kInch, 0, left + 2.75 * kInch, 792)) << column;
        }
    }
    EXPECT_FALSE(sheet.inkIn(0, 0, 612, 36));
    EXPECT_FALSE(sheet.inkIn(0, 36 + 10 * kInch, 612, 792));
    for (int row = 0; row < 10; ++row) {
        double top = 0.5 * kInch + row * kInch;
        EXPECT_TRUE(sheet.inkIn(13, top, 200, top + 0.25 * kInch)) << row;         // the first line
        EXPECT_TRUE(sheet.inkIn(13, top + 0.6 * kInch, 200, top + kInch)) << row;  // the fifth
    }
}

TEST(PdfJobTest, LabelsOneAndTwoAcross) {
    if (!havePopplerTools()) GTEST_SKIP() << "pdftoppm, pdftotext and pdfinfo (poppler-utils) are not installed";
    struct Case {
        LabelLayout layout;
        int labels;
        double secondLeft;  // where the second label of a row starts
        double widthOf10;   // ten characters of a label line
    };
    const Case cases[] = {
        {{2, 36}, 20, 0.15625 * kInch + 4.1875 * kInch, 1 * kInch},
        {{2, 42}, 20, 0.15625 * kInch + 4.1875 * kInch, 10 * (3.8 * kInch / 42)},  // laser: narrower to fit
        {{1, 36}, 10, -1, 1 * kInch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout.across) + " across, " + std::to_string(c.layout.columnWidth));
        testing::OfficeFolder folder;
        std::string pdf = printPdf([&](Printer& p) {
            printLabels(p, c.labels, c.layout);
            sent(p.writeAdvancing(1, ""));
        });
        EXPECT_EQ(pageCount(pdf), 1);
        std::vector<Word> words = wordsOf(pdf, 1);
        const Word* first = find(words, "LABEL01");
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->xMin, 0.15625 * kInch + 0.1 * kInch, 0.5);
        const Word* second = find(words, "LABEL02");
        ASSERT_NE(second, nullptr);
        if (c.secondLeft > 0) {
            EXPECT_NEAR(second->xMin, c.secondLeft + 0.1 * kInch, 0.5);
            EXPECT_NEAR(second->yMin, first->yMin, 0.5);
        } else {
            EXPECT_NEAR(second->xMin, first->xMin, 0.5);
            EXPECT_NEAR(second->yMin - first->yMin, 1 * kInch, 0.5);
        }
        EXPECT_NEAR((first->xMax - first->xMin) * 10 / 7, c.widthOf10, 1);
    }
}

constexpr double kMillimetre = kInch / 25.4;

// A4: pages of 210 x 297 mm with the 80 columns a little closer, labels on
// sheets of 3 x 7 (63.5 x 38.1 mm) and 2 x 7 (99.1 x 38.1 mm).
TEST(PdfJobTest, A4PagesAndLabelSheets) {
    if (!havePopplerTools()) GTEST_SKIP() << "pdftoppm, pdftotext and pdfinfo (poppler-utils) are not installed";
    testing::OfficeFolder folder;
    std::string letter = printPdf(twoPageLetter, "A4");
    EXPECT_EQ(pageCount(letter), 2);
    EXPECT_NE(output("pdfinfo '" + letter + "'").find("595.276 x 841.89 pts (A4)"), std::string::npos)
        << output("pdfinfo '" + letter + "'");
    std::vector<Word> words = wordsOf(letter, 1);
    const Word* digits = find(words, "1234567890");
    ASSERT_NE(digits, nullptr);
    double pitch = (210 * kMillimetre - 0.5 * kInch) / 80;
    EXPECT_NEAR(digits->xMax - digits->xMin, 10 * pitch, 0.5);
    EXPECT_NEAR(digits->xMin, 0.25 * kInch + 16 * pitch, 0.5);  // after "    Body line 1 "

    struct Case {
        LabelLayout layout;
        double left, pitchAcross;
    };
    const Case cases[] = {
        {{3, 28}, 7.2 * kMillimetre, 66.04 * kMillimetre},
        {{2, 36}, 4.65 * kMillimetre, 101.6 * kMillimetre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout.across) + " across");
        std::string pdf = printPdf([&](Printer& p) { printLabels(p, 7 * c.layout.across + 1, c.layout); }, "a4");
        EXPECT_EQ(pageCount(pdf), 2);
        std::vector<Word> sheet = wordsOf(pdf, 1);
        for (int n = 1; n <= 7 * c.layout.across; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "LABEL%02d", n);
            const Word* w = find(sheet, name);
            ASSERT_NE(w, nullptr) << name;
            int row = (n - 1) / c.layout.across, column = (n - 1) % c.layout.across;
            double top = 15.15 * kMillimetre + row * 38.1 * kMillimetre;
            EXPECT_NEAR(w->xMin, c.left + column * c.pitchAcross + 0.1 * kInch, 0.5) << name;
            EXPECT_GT(w->yMin, top) << name;
            EXPECT_LT(w->yMax, top + 38.1 * kMillimetre / 2) << name;
        }
        EXPECT_NE(find(wordsOf(pdf, 2), c.layout.across == 3 ? "LABEL22" : "LABEL15"), nullptr);
    }
}

// PAPER chooses; without it the system's paper size counts.
TEST(PdfJobTest, PaperSetOrTheSystems) {
    if (!havePopplerTools()) GTEST_SKIP() << "pdftoppm, pdftotext and pdfinfo (poppler-utils) are not installed";
    testing::OfficeFolder folder;
    folder.write("papersize", "# the system's paper\na4\n");
    const std::string systemFile = (folder.path() / "papersize").string();
    const char* before = std::getenv("PAPERSIZE");
    std::string saved = before ? before : "";
    ::unsetenv("PAPERSIZE");
    ::setenv("PAPERCONF", systemFile.c_str(), 1);
    struct Case {
        std::string settings;
        const char* system;
        const char* size;
    };
    const Case cases[] = {
        {"", "a4", "(A4)"},
        {"", "letter", "(letter)"},
        {"PAPER=letter", "a4", "(letter)"},
        {"PAPER=A4", "letter", "(A4)"},
        {"PAPER=legal", "a4", "(A4)"},  // not a paper of the system's own: the system's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + " on a system of " + c.system);
        folder.write("papersize", std::string(c.system) + "\n");
        Settings settings = Settings::parse("PRINTER=pdf:OUT\n" + c.settings);
        Printer printer(settings);
        ASSERT_EQ(printer.openOutput(), status::kSuccess);
        sent(printer.write("TEXT"));
        ASSERT_EQ(printer.close(), status::kSuccess);
        EXPECT_NE(output("pdfinfo '" + printer.lastDestination() + "'").find(c.size), std::string::npos);
    }
    ::unsetenv("PAPERCONF");
    if (before) ::setenv("PAPERSIZE", saved.c_str(), 1);
}

TEST(PdfJobTest, WhatAPrinterDoesWithTheBytes) {
    if (!havePopplerTools()) GTEST_SKIP() << "pdftoppm, pdftotext and pdfinfo (poppler-utils) are not installed";
    testing::OfficeFolder folder;
    // Form feeds on empty sheets make no pages; 61 lines make two; a line
    // written without a line feed prints over the one before.
    std::string pdf = printPdf([](Printer& p) {
        sent(p.writeNewPage(""));
        sent(p.writeNewPage(""));
        sent(p.writeAdvancing(0, "OVER    "));
        sent(p.writeAdvancing(0, "    TYPE"));
        for (int n = 2; n <= 61; ++n) sent(p.writeAdvancing(1, "line " + std::to_string(n)));
    });
    EXPECT_EQ(pageCount(pdf), 2);
    EXPECT_NE(pageText(pdf, 1).find("OVERTYPE"), std::string::npos) << pageText(pdf, 1);
    EXPECT_NE(pageText(pdf, 1).find("line 60"), std::string::npos);
    EXPECT_NE(pageText(pdf, 2).find("line 61"), std::string::npos);
    std::vector<Word> secondWords = wordsOf(pdf, 2);
    const Word* top = find(secondWords, "61");
    ASSERT_NE(top, nullptr);
    EXPECT_LT(top->yMax, 0.5 * kInch + 12 + 1);

    // A job that printed nothing is one empty sheet; the next job its own file.
    std::string empty = printPdf([](Printer&) {});
    EXPECT_EQ(empty, "OUT/JOB0002.PDF");
    EXPECT_EQ(pageCount(empty), 1);
    EXPECT_EQ(pageText(empty, 1).find_first_not_of(" \n\f"), std::string::npos);
}

TEST(PdfJobTest, OtherJobsIgnoreTheLabelLayout) {
    testing::OfficeFolder folder;
    const Settings defaults;
    Printer printer(defaults);
    ASSERT_EQ(printer.openOutput(), status::kSuccess);
    printer.setLabelLayout({3, 28});
    sent(printer.writeAdvancing(1, "LABEL"));
    ASSERT_EQ(printer.close(), status::kSuccess);
    EXPECT_EQ(folder.read("PRINTOUT/JOB0001.PRN"), "\nLABEL\r");
    Printer closed(defaults);
    closed.setLabelLayout({2, 36});  // no job: nothing happens
    EXPECT_FALSE(closed.isOpen());
}

TEST(PdfJobTest, AFolderThatCannotBeMadeIsReported) {
    testing::OfficeFolder folder;
    folder.write("OUT", "a file where the folder should be");
    Settings settings = Settings::parse("PRINTER=pdf:OUT");
    Printer printer(settings);
    EXPECT_EQ(printer.openOutput(), status::kNotDelivered);
    EXPECT_FALSE(printer.isOpen());
}

}  // namespace
}  // namespace meridock
