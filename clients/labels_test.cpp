#include "clients/labels.h"

#include <gtest/gtest.h>

#include "clients/print_testing.h"
#include "services/base/settings.h"
#include "services/printing/pdf_testing.h"

namespace meridock {
namespace {

using testing::fixture;
using testing::PrintOffice;

constexpr size_t kPrinterLine = 1;
constexpr size_t kLabelsLine = 2;

ClientRecord withAddress(ClientRecord r, std::string_view address1, std::string_view address2,
                         std::string_view city, std::string_view state, std::string_view zip) {
    r.set(client::kAddress1, address1);
    r.set(client::kAddress2, address2);
    r.set(client::kCity, city);
    r.set(client::kState, state);
    r.set(client::kZip, zip);
    return r;
}

ClientRecord titled(std::string_view title, std::string_view name, std::string_view suffix) {
    ClientRecord r = person(name);
    r.set(client::kTitle, title);
    r.set(client::kSuffix, suffix);
    return r;
}

// Three individuals, in key order Able, Baker, Cole.
std::vector<ClientRecord> threePeople() {
    return {
        withAddress(person("Ann Able"), "1 Elm Street", "", "Lakeview", "OH", "44001"),
        withAddress(person("Bob Baker"), "22 Oak Avenue", "Apartment 4", "Springfield", "IL",
                    "62701"),
        withAddress(person("Cy Cole"), "3 Pine Road", "", "Dayton", "OH", "45402"),
    };
}

// Individuals whose name lines are 35, 19 and 40 characters long, in key
// order Jingleheimer, Smith, Wolfeschlegel.
std::vector<ClientRecord> longNames() {
    return {
        withAddress(titled("Mr.", "John Jacob Jingleheimer", "Senior"), "PO Box 1234567890123456",
                    "", "Elizabethtown", "KY", "42701-0001"),
        withAddress(titled("Mr.", "John Smith", "Jr."), "12 Main Street", "", "Lakeview", "OH",
                    "44001"),
        withAddress(titled("Professor", "Hubert Blaine Wolfeschlegelste", ""),
                    "1234 Extraordinarily Long Road", "Building 7", "Nantucket", "MA", "02554"),
    };
}

struct LabelRun : PrintOffice {
    LabelRun(std::string_view printer, std::string_view labels, std::string_view keys = "<Enter>")
        : PrintOffice(keys) {
        configure(kPrinterLine, printer);
        configure(kLabelsLine, labels);
    }
    // Runs the labels for everyone; true when it was still waiting for a key.
    bool run(const std::vector<ClientRecord>& clients) {
        return runOn(printLabels, clients);
    }
};

TEST(LabelGeometry, TableAndIndexRule) {
    struct Case {
        char printer, labels;
        LabelGeometry geometry;
    };
    const Case cases[] = {
        {'D', '1', {36, 1}}, {'D', '2', {36, 2}}, {'D', '3', {28, 3}},
        {'L', '1', {36, 1}}, {'L', '2', {42, 2}}, {'L', '3', {28, 3}},
        {'l', '2', {42, 2}},  // lower case is laser too
        {'x', '2', {36, 2}},  // anything but L is dot matrix
        {' ', ' ', {36, 1}},
        // LABELS other than 1 to 3: entry 1 for dot matrix, entry 3 for laser.
        {'D', '4', {36, 1}}, {'D', '0', {36, 1}}, {'L', '4', {28, 3}}, {'L', ' ', {28, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((std::string{c.printer, c.labels}));
        EXPECT_EQ(labelGeometry(c.printer, c.labels), c.geometry);
    }
}

// Each case prints the clients and compares the job with its fixture byte for
// byte; every row is six printer lines.
TEST(Labels, PrintedRows) {
    struct Case {
        const char* what;
        std::string_view printer, labels;
        std::vector<ClientRecord> clients;
        const char* fixture;
    };
    const Case cases[] = {
        {"three clients two across: the second row has an empty right half", "D", "2",
         threePeople(), "labels_two_across.txt"},
        {"company with CONTACT; company without CONTACT and ADDRESS-2", "D", "1",
         {withAddress(company("Acme Insurance Company", "Carl Carter"), "500 Market Street",
                      "Suite 12", "Akron", "OH", "44308"),
          withAddress(company("Zenith Realty"), "9 Lake Drive", "", "Toledo", "OH", "43604")},
         "labels_companies.txt"},
        {"name lines cut to 28, the third label at column 80", "D", "3",
         longNames(), "labels_three_across.txt"},
        {"laser three across is dot matrix three across", "L", "3", longNames(),
         "labels_three_across.txt"},
        {"laser two across: 42 columns", "L", "2", longNames(),
         "labels_laser_two_across.txt"},
        {"dot matrix one across: 36 columns", "D", "1", longNames(), "labels_one_across.txt"},
        {"LABELS 4 on dot matrix: one across", "D", "4", longNames(), "labels_one_across.txt"},
        {"LABELS 4 on laser: three across", "l", "4", longNames(), "labels_three_across.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelRun run(c.printer, c.labels);
        EXPECT_FALSE(run.run(c.clients));
        EXPECT_EQ(run.readableJobText(), fixture(c.fixture));
    }
}

// On sheets of labels (a PDF job) the third label of a row keeps its 28
// columns like the other two: the line is not cut at column 80.
TEST(Labels, OnSheetsEveryLabelKeepsItsWidth) {
    if (!testing::havePopplerTools()) GTEST_SKIP() << "poppler-utils is not installed";
    LabelRun run("D", "3");
    run.s.settings = Settings::parse("PRINTER=pdf:PRINTOUT\nPAPER=letter");
    EXPECT_FALSE(run.run(longNames()));
    ASSERT_TRUE(run.folder.exists("PRINTOUT/JOB0001.PDF"));
    std::string text = testing::output("pdftotext -raw PRINTOUT/JOB0001.PDF -");
    for (const char* kept : {"Mr. John Jacob Jingleheimer,", "Professor Hubert Blaine Wolf", "1234 Extraordinarily Long Ro",
                             "PO Box 1234567890123456", "Nantucket, MA 02554"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    EXPECT_EQ(text.find("Wolfe"), std::string::npos) << text;
}

TEST(Labels, ScreenWhilePrinting) {
    LabelRun run("D", "1", "");
    run.run(threePeople());
    EXPECT_EQ(run.at(6, 13, 56), "Hit ENTER when printer is ready. ESC to quit processing.");
    EXPECT_EQ(run.attribute(6, 13), 0x0E);

    LabelRun printing("D", "1");
    EXPECT_FALSE(printing.run(threePeople()));
    EXPECT_EQ(printing.dump(), std::string(5, '\n') + std::string(23, ' ') +
                                   "Hit any key to halt labeling.\n" + std::string(19, '\n'));
    EXPECT_EQ(printing.attribute(6, 24), 0x4F);
}

TEST(Labels, EscAtThePrinterQuestionPrintsNothing) {
    LabelRun run("D", "1", "<Esc>");
    EXPECT_FALSE(run.run(threePeople()));
    EXPECT_FALSE(run.hasJob());
}

TEST(Labels, EmptyFileGivesAnEmptyJob) {
    LabelRun run("D", "3");
    EXPECT_FALSE(run.run({}));
    EXPECT_TRUE(run.hasJob());
    EXPECT_EQ(run.job(), "");
}

// A key before the third client: the question; ESC ends the run and the row
// of the first two is still printed.
TEST(Labels, EscAtTheHaltQuestionPrintsTheRowSoFar) {
    LabelRun run("D", "3", "<Enter>x<Esc>");
    run.s.backend.looksWithoutKey = 2;
    EXPECT_FALSE(run.run(longNames()));
    EXPECT_EQ(run.at(6, 17, 44), "Hit ENTER to continue or ESC to Quit Labels.");
    EXPECT_EQ(run.attribute(6, 17), 0x1F);
    EXPECT_EQ(run.readableJobText(), fixture("labels_halted.txt"));
}

// Any other answer goes on: the notice again, every label printed.
TEST(Labels, OtherAnswerAtTheHaltQuestionGoesOn) {
    LabelRun run("D", "3", "<Enter><F2><Enter>");
    run.s.backend.looksWithoutKey = 1;
    EXPECT_FALSE(run.run(longNames()));
    EXPECT_EQ(run.line(6), padRight(std::string(23, ' ') + "Hit any key to halt labeling.", 80));
    EXPECT_EQ(run.readableJobText(), fixture("labels_three_across.txt"));
}

}  // namespace
}  // namespace meridock
