#include "clients/form_letters.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "clients/print_testing.h"

namespace meridock {
namespace {

using testing::fixture;
using testing::PrintOffice;

// Configuration lines.
constexpr size_t kPausing = 3, kStartLine = 5, kLeftMargin = 6, kSincereWord = 8,
                 kSincerely1 = 9, kSincerely2 = 10, kSincerely4 = 12, kSincerely5 = 13;

constexpr std::string_view kChooseAndGo = "letter.ltr<Enter><Enter><Enter>";  // name, printer, date

ClientRecord smith() {
    ClientRecord r = person("John Smith");
    r.set(client::kTitle, "Mr.");
    r.set(client::kSuffix, "Jr.");
    r.set(client::kSalutationName, "John");
    r.set(client::kAddress1, "12 Main Street");
    r.set(client::kCity, "Lakeview");
    r.set(client::kState, "OH");
    r.set(client::kZip, "44001");
    return r;
}

ClientRecord jones() {
    ClientRecord r = person("Mary   Jones");  // three spaces, no SALUTATION-NAME
    r.set(client::kAddress1, "4 Elm Court");
    r.set(client::kAddress2, "Apartment 2B");
    r.set(client::kCity, "Dayton");
    r.set(client::kState, "OH");
    r.set(client::kZip, "45402");
    return r;
}

ClientRecord acme() {
    ClientRecord r = company("Acme Insurance Company", "Carl Carter");
    r.set(client::kAddress1, "500 Market Street");
    r.set(client::kCity, "Akron");
    r.set(client::kState, "OH");
    r.set(client::kZip, "44308");
    return r;
}

constexpr std::string_view kThreeLines =
    "Thank you for your business this year.\r\n"
    "\r\n"
    "We look forward to serving you again.\r\n";

// A body line that reaches column 80, and the editor's address heading.
constexpr std::string_view kWideLines =
    "{Name}\r\n"
    "{Address}\r\n"
    "123456789 123456789 123456789 123456789 123456789 123456789 123456789 1234567890\r\n";

// The sheets ejected in a job.
long sheets(const std::string& job) { return std::count(job.begin(), job.end(), '\f'); }

std::string numberedLines(int count) {
    std::string text;
    for (int n = 1; n <= count; ++n) text += "Body line " + std::to_string(n) + "\r\n";
    return text;
}

struct LetterRun : PrintOffice {
    explicit LetterRun(std::string_view letter, std::string_view keys = kChooseAndGo)
        : PrintOffice(keys) {
        folder.write("LETTER.LTR", letter);
        configure(kPausing, "N");
    }
    // True when the run was still waiting for a key.
    bool run(const std::vector<ClientRecord>& clients, RunFor who = RunFor::Everyone) {
        return runOn(sendLetters, clients, who);
    }
};

// The whole job compared with a fixture byte for byte.
TEST(FormLetters, PrintedLetters) {
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, std::string_view>> configuration;
        std::string letter;
        std::vector<ClientRecord> clients;
        const char* fixture;
    };
    const Case cases[] = {
        {"default layout: six advances, the address three lines below the date, closing with "
         "SINCERELY 3-5 blank",
         {}, std::string(kThreeLines), {smith()}, "letters_default.txt"},
        {"salutation squeezed from NAME; company CONTACT first and as salutation name", {},
         std::string(kThreeLines), {acme(), jones()}, "letters_salutations.txt"},
        {"left margin 01: every line from column 1", {{kLeftMargin, "01"}},
         std::string(kThreeLines), {smith()}, "letters_margin_01.txt"},
        {"left margin 00 is column 1 too", {{kLeftMargin, "00"}}, std::string(kThreeLines),
         {smith()}, "letters_margin_01.txt"},
        {"left margin 05: what passes column 80 lands on it; placeholders print as text", {},
         std::string(kWideLines), {smith()}, "letters_wide_lines.txt"},
        {"long letter: a new sheet with (Continued) after line 50", {}, numberedLines(45),
         {smith()}, "letters_continued.txt"},
        {"empty letter file: date, address, salutation and closing", {}, "", {smith()},
         "letters_empty_file.txt"},
        {"closing: blank lines in between printed empty; LETTER START LN 0", {
             {kStartLine, "0 "}, {kSincerely4, "Agent"}, {kSincerely5, ""}}, "", {smith()},
         "letters_closing.txt"},
        {"no closing at all when SINCERE WORD to SINCERELY 5 are blank", {
             {kSincereWord, ""}, {kSincerely1, ""}, {kSincerely2, ""}}, "", {smith()},
         "letters_no_closing.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LetterRun run(c.letter);
        for (auto [line, value] : c.configuration) run.configure(line, value);
        EXPECT_FALSE(run.run(c.clients));
        EXPECT_EQ(run.readableJobText(), fixture(c.fixture));
    }
}

TEST(FormLetters, TaggedRunWithTheDefaultConfiguration) {
    LetterRun run(kThreeLines);
    run.configure(kPausing, "Y");  // the default; one tagged client: no pause
    EXPECT_FALSE(run.run({smith()}, RunFor::Tagged));
    EXPECT_EQ(run.readableJobText(), fixture("letters_default.txt"));
}

TEST(FormLetters, LetterDateFromTheSystemDate) {
    struct Case {
        std::string_view date, text;
    };
    const Case cases[] = {
        {"19930301", "March 1, 1993"},     {"19921225", "December 25, 1992"},
        {"19920705", "July 5, 1992"},      {"20261222", "December 22, 2026"},
        {"20000131", "January 31, 2000"},  {"20250910", "September 10, 2025"},
    };
    for (const Case& c : cases) EXPECT_EQ(letterDateText(c.date), c.text);

    LetterRun run(kThreeLines, "letter.ltr<Enter><Enter>");
    run.s.clock.setFixed(1993, 3, 1);
    EXPECT_TRUE(run.run({smith()}));
    EXPECT_EQ(run.at(6, 11, 58), "Alter or keep the above letter date. Hit ENTER when ready.");
    EXPECT_EQ(run.attribute(6, 11), 0x0E);
    EXPECT_EQ(run.at(4, 27, 25), padRight("March 1, 1993", 25));
    EXPECT_EQ(run.attribute(4, 27), 0x0F);
}

// The date as altered is printed on every letter of the run, whatever key
// ended the input.
TEST(FormLetters, AlteredDate) {
    LetterRun run(kThreeLines, "letter.ltr<Enter><Enter><End><Bs><Bs><Bs><Bs>1999<Esc>");
    EXPECT_FALSE(run.run({smith(), jones()}));
    std::string job = run.job();
    EXPECT_EQ(job.find("December 22, 2026"), std::string::npos);
    size_t first = job.find("    December 22, 1999\r");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(job.find("    December 22, 1999\r", first + 1), std::string::npos);
}

TEST(FormLetters, Salutations) {
    ClientRecord named = company("Zenith Realty", "Ann Zee");
    named.set(client::kSalutationName, "Friends");
    struct Case {
        std::string_view salutation;
        ClientRecord client;
        std::string_view line;
    };
    const Case cases[] = {
        {"Dear", smith(), "Dear John:"},
        {"Dear", jones(), "Dear Mary Jones:"},
        {"Dear", acme(), "Dear Carl Carter:"},
        {"Dear", company("Zenith Realty"), "Dear Zenith Realty:"},
        {"Dear", named, "Dear Friends:"},
        {"To  my   dear", jones(), "To my dear Mary Jones:"},
        {"", smith(), " John:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        EXPECT_EQ(salutationLine(c.salutation, c.client), padRight(c.line, 60));
    }
}

TEST(FormLetters, FileChoiceScreen) {
    LetterRun run(kThreeLines, "");
    EXPECT_TRUE(run.run({smith()}));
    EXPECT_EQ(run.listings, 1);
    EXPECT_EQ(run.s.backend.bells(), 1);
    EXPECT_EQ(run.at(2, 1, 7), "LISTING");
    EXPECT_EQ(run.line(24),
              "        Key the name of the letter file.    Choose from the list above.         ");
    EXPECT_EQ(run.line(25),
              "    ==> FileName=                    Hit ENTER when done. ESC to ignore.        ");
    EXPECT_EQ(run.attribute(24, 1), 0x0F);
    EXPECT_EQ(run.attribute(25, 5), 0x9F);
    EXPECT_EQ(run.attribute(25, 19), 0x4F);
}

TEST(FormLetters, NoNameEndsTheRunWithoutPrinting) {
    for (std::string_view keys : {"<Esc>", "<Enter>", "letter.ltr<Esc>"}) {
        SCOPED_TRACE(std::string(keys));
        LetterRun run(kThreeLines, keys);
        EXPECT_FALSE(run.run({smith()}));
        EXPECT_FALSE(run.hasJob());
    }
}

TEST(FormLetters, SpecialFilesAreRefusedAndTheListingComesBack) {
    for (std::string_view name : {"scrnctrl", "Letter.Inf"}) {
        SCOPED_TRACE(std::string(name));
        LetterRun refused(kThreeLines, std::string(name) + "<Enter>");
        refused.folder.write(std::string(name), "a file of the system");
        EXPECT_TRUE(refused.run({smith()}));
        EXPECT_EQ(refused.line(24), padRight(std::string(12, ' ') +
                                                 "Cannot edit this special MERIDOCK file. Hit ENTER now!",
                                             80));
        EXPECT_EQ(refused.attribute(24, 13), 0x1F);
        EXPECT_TRUE(isBlank(refused.line(25)));

        LetterRun again(kThreeLines, std::string(name) + "<Enter><Enter>" + std::string(kChooseAndGo));
        EXPECT_FALSE(again.run({smith()}));
        EXPECT_EQ(again.listings, 2);
        EXPECT_EQ(again.readableJobText(), fixture("letters_default.txt"));
    }
}

TEST(FormLetters, FileThatCannotBeOpenedIsAskedAgain) {
    LetterRun refused(kThreeLines, "nosuch.ltr<Enter>");
    EXPECT_TRUE(refused.run({smith()}));
    EXPECT_EQ(refused.line(24),
              padRight(std::string(15, ' ') + "Filename wasn't valid. Hit ENTER to try again.", 80));
    EXPECT_EQ(refused.attribute(24, 16), 0x0F);
    EXPECT_TRUE(isBlank(refused.line(25)));
    EXPECT_EQ(refused.s.backend.bells(), 2);  // the prompt's and the refusal's

    // ENTER: the prompt again over the same listing; then the right name.
    LetterRun again(kThreeLines, "nosuch.ltr<Enter><Enter>" + std::string(kChooseAndGo));
    EXPECT_FALSE(again.run({smith()}));
    EXPECT_EQ(again.listings, 1);
    EXPECT_EQ(again.readableJobText(), fixture("letters_default.txt"));
}

TEST(FormLetters, EscAtThePrinterQuestionPrintsNothing) {
    LetterRun run(kThreeLines, "letter.ltr<Enter><Esc>");
    EXPECT_FALSE(run.run({smith()}));
    EXPECT_EQ(run.at(6, 13, 56), "Hit ENTER when printer is ready. ESC to quit processing.");
    EXPECT_FALSE(run.hasJob());
}

TEST(FormLetters, ScreenWhilePrinting) {
    LetterRun one(kThreeLines);
    EXPECT_FALSE(one.run({smith()}));
    EXPECT_EQ(one.at(3, 17, 20), "Printing letter for:");
    EXPECT_EQ(one.attribute(3, 17), 0x0F);
    EXPECT_EQ(one.at(3, 38, 30), padRight("John Smith", 30));
    EXPECT_EQ(one.attribute(3, 38), 0x0E);
    EXPECT_EQ(one.at(24, 17, 37), "Any any key to halt printing letters.");
    EXPECT_EQ(one.attribute(24, 17), 0x1F);
}

// For everyone the pause comes after every letter, the last one too; ENTER
// there ends the run.
TEST(FormLetters, PausesForEveryone) {
    LetterRun waiting(kThreeLines);
    waiting.configure(kPausing, "y");
    EXPECT_TRUE(waiting.run({smith(), jones()}));
    EXPECT_EQ(waiting.at(6, 17, 27), "Ready to print next letter.");
    EXPECT_EQ(waiting.attribute(6, 17), 0x0F);
    EXPECT_EQ(waiting.at(8, 17, 34), "Hit ENTER to proceed, ESC to quit.");
    EXPECT_EQ(waiting.attribute(8, 17), 0x0F);

    LetterRun last(kThreeLines, std::string(kChooseAndGo) + "<Enter>");
    last.configure(kPausing, "Y");
    EXPECT_TRUE(last.run({smith(), jones()}));  // the pause after the last letter
    EXPECT_EQ(last.at(6, 17, 27), "Ready to print next letter.");
    EXPECT_EQ(sheets(last.job()), 2);

    LetterRun ended(kThreeLines, std::string(kChooseAndGo) + "<Enter><Enter>");
    ended.configure(kPausing, "Y");
    EXPECT_FALSE(ended.run({smith(), jones()}));
    EXPECT_EQ(ended.s.backend.keysLeft(), 0u);
    EXPECT_EQ(sheets(ended.job()), 2);

    LetterRun quit(kThreeLines, std::string(kChooseAndGo) + "<Esc>");
    quit.configure(kPausing, "Y");
    EXPECT_FALSE(quit.run({smith(), jones()}));
    EXPECT_EQ(sheets(quit.job()), 1);
    EXPECT_NE(quit.job().find("Mary   Jones"), std::string::npos);  // first in key order
}

// A tagged run names the next client at the pause and does not pause after
// the last one.
TEST(FormLetters, PausesForTaggedClients) {
    LetterRun run(kThreeLines, std::string(kChooseAndGo) + "<Enter>");
    run.configure(kPausing, "Y");
    EXPECT_FALSE(run.run({smith(), jones()}, RunFor::Tagged));
    EXPECT_EQ(sheets(run.job()), 2);

    LetterRun waiting(kThreeLines);
    waiting.configure(kPausing, "Y");
    EXPECT_TRUE(waiting.run({smith(), jones()}, RunFor::Tagged));  // in tag order
    EXPECT_EQ(waiting.at(6, 17, 20), "Next ltr prints for:");
    EXPECT_EQ(waiting.attribute(6, 17), 0x0F);
    EXPECT_EQ(waiting.at(6, 38, 30), padRight("Mary   Jones", 30));
    EXPECT_EQ(waiting.attribute(6, 38), 0x0E);
    EXPECT_EQ(waiting.at(8, 17, 34), "Hit ENTER to proceed, ESC to quit.");
}

TEST(FormLetters, PauseForTheNextSheet) {
    LetterRun run(numberedLines(45));
    run.configure(kPausing, "Y");
    EXPECT_TRUE(run.run({smith()}, RunFor::Tagged));
    EXPECT_EQ(run.dump(), std::string(7, '\n') + std::string(16, ' ') +
                              "Put in next sheet of paper and hit ENTER\n" + std::string(17, '\n'));
    EXPECT_EQ(run.attribute(8, 17), 0x0F);

    for (std::string_view answer : {"<Enter>", "<Esc>"}) {  // either answer goes on
        LetterRun goesOn(numberedLines(45), std::string(kChooseAndGo) + std::string(answer));
        goesOn.configure(kPausing, "Y");
        EXPECT_FALSE(goesOn.run({smith()}, RunFor::Tagged));
        EXPECT_EQ(goesOn.readableJobText(), fixture("letters_continued.txt"));
    }
}

// A key before the second letter: the question; ESC ends the run with the
// first letter printed, any other answer goes on.
TEST(FormLetters, HaltQuestion) {
    LetterRun halted(kThreeLines, std::string(kChooseAndGo) + "x<Esc>");
    halted.s.backend.looksWithoutKey = 1;
    EXPECT_FALSE(halted.run({jones(), smith()}, RunFor::Tagged));  // in tag order
    EXPECT_EQ(halted.at(24, 17, 45), "Hit ENTER to continue or ESC to Quit Letters.");
    EXPECT_EQ(halted.attribute(24, 17), 0x2F);
    EXPECT_EQ(sheets(halted.job()), 1);
    EXPECT_NE(halted.job().find("Mary Jones"), std::string::npos);
    EXPECT_EQ(halted.job().find("John Smith"), std::string::npos);

    LetterRun goesOn(kThreeLines, std::string(kChooseAndGo) + "<Down><Enter>");
    goesOn.s.backend.looksWithoutKey = 1;
    EXPECT_FALSE(goesOn.run({jones(), smith()}, RunFor::Tagged));
    EXPECT_EQ(sheets(goesOn.job()), 2);
    EXPECT_EQ(goesOn.at(3, 38, 30), padRight("John Smith", 30));
}

}  // namespace
}  // namespace meridock
