#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "services/base/settings.h"
#include "services/printing/pdf_testing.h"
#include "services/printing/printer.h"
#include "services/testing.h"

namespace meridock {
namespace {

// A line the job must take.
void sent(FileStatus written) { EXPECT_EQ(written, status::kSuccess) << written.text(); }

namespace fs = std::filesystem;
using testing::find;
using testing::output;
using testing::wordsOf;

constexpr double kInch = 72;

// A CUPS server of the test's own (scripts/private-cupsd), with the queue
// "labels" that captures each job and the queue "closed" that refuses them.
class PrivateCups : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/sbin/cupsd")) GTEST_SKIP() << "cupsd (cups-daemon) is not installed";
        if (!testing::havePopplerTools()) GTEST_SKIP() << "poppler-utils is not installed";
        server_ = folder_.path() / "cups";
        fs::create_directories(server_);
        socket_ = output(script() + " '" + server_.string() + "'");
        while (!socket_.empty() && socket_.back() == '\n') socket_.pop_back();
        ASSERT_FALSE(socket_.empty()) << "the private print server did not start";
        useServer(socket_);
    }
    void TearDown() override {
        if (!server_.empty()) (void)!std::system((script() + " --stop '" + server_.string() + "'").c_str());
        cupsSetServer(nullptr);
        ::unsetenv("CUPS_SERVER");
    }

    static std::string script() { return std::string(MERIDOCK_SOURCE_DIR) + "/scripts/private-cupsd"; }
    static void useServer(const std::string& socket) {
        ::setenv("CUPS_SERVER", socket.c_str(), 1);
        cupsSetServer(socket.c_str());
    }

    // The document the queue's backend wrote for job n, once it is there.
    std::string captured(int n) const {
        fs::path pdf = server_ / "out" / ("job-" + std::to_string(n) + ".pdf");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(pdf) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return fs::exists(pdf) ? pdf.string() : std::string();
    }
    std::string capturedTitle(int n) const {
        return folder_.read("cups/out/job-" + std::to_string(n) + ".title");
    }

    testing::OfficeFolder folder_;
    fs::path server_;
    std::string socket_;
};

// Three rows of labels three across, as the label run prints them on a
// sheet: each label 28 columns, the last of a row as wide as the others.
void printLabelRows(Printer& printer) {
    ASSERT_TRUE(printer.setLabelLayout({3, 28}));
    for (int row = 0; row < 3; ++row) {
        for (int line = 1; line <= 5; ++line) {
            std::string text(84, ' ');
            for (int slot = 0; slot < 3; ++slot) {
                std::string label = line == 1 ? "LABEL" + std::to_string(row * 3 + slot + 1) : "Line" + std::to_string(line);
                text.replace(size_t(slot * 28), label.size(), label);
            }
            sent(printer.writeAdvancing(1, text));
        }
        sent(printer.writeAdvancing(1, ""));
    }
}

// The job goes to the queue as a PDF of label sheets under the run's title,
// and nothing of it stays behind in PRINTOUT/.
TEST_F(PrivateCups, ALabelJobReachesTheQueueAsASheetOfLabels) {
    Settings settings = Settings::parse("PRINTER=cups:labels\nPAPER=letter");
    Printer printer(settings);
    ASSERT_EQ(printer.openOutput("Meridock labels"), status::kSuccess);
    printLabelRows(printer);
    ASSERT_EQ(printer.close(), status::kSuccess) << printer.lastProblem();
    EXPECT_EQ(printer.lastDestination(), "labels");
    EXPECT_EQ(printer.lastProblem(), "");
    EXPECT_FALSE(fs::exists("PRINTOUT") && !fs::is_empty("PRINTOUT"));

    std::string pdf = captured(1);
    ASSERT_FALSE(pdf.empty()) << "the queue wrote no document";
    EXPECT_EQ(capturedTitle(1), "Meridock labels\n");
    EXPECT_NE(output("pdfinfo '" + pdf + "'").find("612 x 792 pts (letter)"), std::string::npos);
    std::vector<testing::Word> words = wordsOf(pdf, 1);
    for (int n = 1; n <= 9; ++n) {
        std::string name = "LABEL" + std::to_string(n);
        const testing::Word* w = find(words, name);
        ASSERT_NE(w, nullptr) << name;
        int row = (n - 1) / 3, column = (n - 1) % 3;
        EXPECT_NEAR(w->xMin, 0.1875 * kInch + column * 2.75 * kInch + 0.1 * kInch, 0.5) << name;
        EXPECT_GT(w->yMin, 0.5 * kInch + row * kInch) << name;
        EXPECT_LT(w->yMax, 0.5 * kInch + row * kInch + 0.35 * kInch) << name;
    }
}

// A job CUPS will not take: CUPS's reason, and the whole document kept in
// PRINTOUT/ to be printed again.
TEST_F(PrivateCups, ARefusedJobIsKeptWithCupsReason) {
    struct Case {
        const char* queue;
        const char* reason;
    };
    const Case cases[] = {
        {"closed", "not accepting jobs"},
        {"no_such_queue", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        fs::remove_all("PRINTOUT");
        Settings settings = Settings::parse(std::string("PRINTER=cups:") + c.queue);
        Printer printer(settings);
        ASSERT_EQ(printer.openOutput("Meridock client report"), status::kSuccess);
        sent(printer.write("Delta Trust"));
        EXPECT_EQ(printer.close(), status::kNotDelivered);
        EXPECT_NE(printer.lastProblem().find(c.reason), std::string::npos) << printer.lastProblem();
        EXPECT_EQ(printer.lastKeptJob(), "PRINTOUT/JOB0001.PDF");
        EXPECT_NE(testing::pageText("PRINTOUT/JOB0001.PDF", 1).find("Delta Trust"), std::string::npos);
    }
}

// No print server where libcups looks: that is the reason, and the job is kept.
TEST_F(PrivateCups, NoServerAtAll) {
    useServer((folder_.path() / "no-such.sock").string());
    Settings settings = Settings::parse("PRINTER=cups:labels");
    Printer printer(settings);
    ASSERT_EQ(printer.openOutput(), status::kSuccess);
    sent(printer.write("Delta Trust"));
    EXPECT_EQ(printer.close(), status::kNotDelivered);
    EXPECT_FALSE(printer.lastProblem().empty());
    EXPECT_EQ(printer.lastKeptJob(), "PRINTOUT/JOB0001.PDF");
    EXPECT_TRUE(fs::exists("PRINTOUT/JOB0001.PDF"));
}

}  // namespace
}  // namespace meridock
