// The print runs as the user reaches them from the browse list: for everyone
// through the General Print Options menu, for the tagged clients through the
// tag list.
#include "clients/print_runs.h"

#include <gtest/gtest.h>

#include "clients/client_report.h"
#include "clients/form_letters.h"
#include "clients/labels.h"
#include "clients/print_testing.h"
#include "clients/browse_list.h"
#include "services/base/settings.h"

namespace meridock {
namespace {

using testing::PrintOffice;

// Two individuals and two companies; key order ABLE, BAKER, COLE, DELTA.
struct RunOffice : PrintOffice {
    explicit RunOffice(std::string_view keys = {}) : PrintOffice(keys) {
        add(person("Ann Able"));
        add(person("Bob Baker"));
        add(company("Cole Agency"));
        add(company("Delta Trust"));
        folder.write("LETTER.LTR", "Hello.\r\n");
        configure(3, "N");  // no pauses between letters
    }
    // The browse list as "R" in the main menu opens it; true when the flow
    // was still waiting for a key, false when it went back to the main menu.
    bool browse() {
        state.session.tags.clear();
        return runFlow([&] { openBrowseList(state); });
    }
    bool printed(std::string_view name) const { return job().find(name) != std::string::npos; }
    std::string names() const {
        std::string out;
        for (std::string_view name : {"Ann Able", "Bob Baker", "Cole Agency", "Delta Trust"})
            if (printed(name)) out += std::string(name) + ";";
        return out;
    }
    bool showsMenu() const { return at(6, 24, 34).find("General Print Options") != std::string::npos; }
    bool showsTagList() const { return at(3, 36, 30) != std::string(30, ' ') && !showsMenu(); }
};

TEST(PrintRuns, F1WithoutTagsOpensTheMenu) {
    RunOffice office("<F1>");
    EXPECT_TRUE(office.browse());
    EXPECT_TRUE(office.showsMenu());
}

TEST(PrintRuns, LeavingWithoutTagsAndWithoutF1GoesToTheMainMenu) {
    RunOffice esc("<Esc>");
    EXPECT_FALSE(esc.browse());
    EXPECT_FALSE(esc.showsMenu());
    RunOffice menu("<F1>M");
    EXPECT_FALSE(menu.browse());
}

// The runs for everyone go over the client file with the selection of the
// browse list, and end at the main menu.
TEST(PrintRuns, EveryoneWithTheSelection) {
    struct Case {
        std::string_view keys;
        std::string_view printed;
    };
    const Case cases[] = {
        {"<F1>R<Enter>", "Ann Able;Bob Baker;Cole Agency;Delta Trust;"},
        {"<F5><F1>R<Enter>", "Cole Agency;Delta Trust;"},
        {"<F7><F1>r<Enter>", "Ann Able;Bob Baker;"},
        {"<F5><F9><F1>R<Enter>", "Ann Able;Bob Baker;Cole Agency;Delta Trust;"},
        {"<F5><F1>L<Enter>", "Cole Agency;Delta Trust;"},
        {"<F7><F1>Sletter.ltr<Enter><Enter><Enter>", "Ann Able;Bob Baker;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys));
        RunOffice office(c.keys);
        EXPECT_FALSE(office.browse());  // back to the main menu
        EXPECT_EQ(office.names(), c.printed);
    }
}

TEST(PrintRuns, EscAtThePrinterQuestionForEveryoneGoesToTheMainMenu) {
    for (std::string_view keys : {"<F1>L<Esc>", "<F1>R<Esc>", "<F1>Sletter.ltr<Enter><Esc>"}) {
        SCOPED_TRACE(std::string(keys));
        RunOffice office(keys);
        EXPECT_FALSE(office.browse());
        EXPECT_FALSE(office.hasJob());
    }
}

// A tagged run ignores the selection and comes back to the tag list.
TEST(PrintRuns, TaggedRunIgnoresTheSelection) {
    for (std::string_view run : {"R<Enter>", "L<Enter>", "Sletter.ltr<Enter><Enter><Enter>"}) {
        SCOPED_TRACE(std::string(run));
        // Ann Able tagged in the whole list, then the list narrowed to companies.
        RunOffice office("<Space><F5><Esc>" + std::string(run));
        EXPECT_TRUE(office.browse());  // the tag list again, waiting
        EXPECT_EQ(office.names(), "Ann Able;");
        EXPECT_TRUE(office.showsTagList());
        EXPECT_EQ(office.at(3, 36, 30), padRight("Ann Able", 30));
        EXPECT_EQ(office.state.session.tags.count(), 1);
    }
}

TEST(PrintRuns, EscAtThePrinterQuestionOfATaggedRunGoesBackToTheTagList) {
    for (std::string_view run : {"L<Esc>", "R<Esc>", "Sletter.ltr<Enter><Esc>"}) {
        SCOPED_TRACE(std::string(run));
        RunOffice office("<Space><Space><Esc>" + std::string(run));
        EXPECT_TRUE(office.browse());
        EXPECT_FALSE(office.hasJob());
        EXPECT_TRUE(office.showsTagList());
        EXPECT_EQ(office.at(3, 36, 30), padRight("Ann Able", 30));
        EXPECT_EQ(office.at(4, 36, 30), padRight("Bob Baker", 30));
        EXPECT_EQ(office.state.session.tags.count(), 2);
    }
}

// F1 with clients tagged shows the tag list; its runs are for the tagged
// clients and come back to it.
TEST(PrintRuns, F1WithTagsRunsForTheTaggedClients) {
    RunOffice office("<Down><Space><F1>R<Enter>");
    EXPECT_TRUE(office.browse());
    EXPECT_EQ(office.names(), "Bob Baker;");
    EXPECT_TRUE(office.showsTagList());
}

// F1 holds for the rest of the list: back from the tag list and with the tag
// taken off again, ESC opens the General Print Options menu.
TEST(PrintRuns, F1HoldsForTheRestOfTheBrowseList) {
    RunOffice office("<Down><Space><F1><Esc><Down><Space><Esc>");
    EXPECT_TRUE(office.browse());
    EXPECT_EQ(office.state.session.tags.count(), 0);
    EXPECT_TRUE(office.showsMenu());
}

// A tagged client no longer on file is skipped; the clients after it still
// get their labels, letters and report blocks.
TEST(PrintRuns, TaggedClientNoLongerOnFileIsSkipped) {
    struct Case {
        const char* what;
        std::string_view keys;
        void (*run)(MainState&, RunFor);
    };
    const Case cases[] = {
        {"labels", "<Enter>", printLabels},
        {"letters", "letter.ltr<Enter><Enter><Enter>", sendLetters},
        {"report", "<Enter>", printClientReport},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOffice office(c.keys);
        office.tag({person("Ann Able"), person("Bob Baker"), company("Delta Trust")});
        ClientRecord gone = person("Bob Baker");
        ASSERT_TRUE(office.state.files.clients.deleteRecord(gone.bytes).ok());
        EXPECT_FALSE(runFlow([&] { c.run(office.state, RunFor::Tagged); }));
        EXPECT_EQ(office.names(), "Ann Able;Delta Trust;");
    }
}

TEST(PrintRuns, OrderOfTheVisits) {
    RunOffice office;
    office.tag({company("Delta Trust"), person("Ann Able"), company("Cole Agency")});
    auto visited = [&](RunFor who) {
        std::string out;
        RunOrder order(office.state, who);
        while (auto client = order.next())
            out += std::string(trimRight(client->get(client::kName))) + (order.more() ? "," : ".");
        return out;
    };
    EXPECT_EQ(visited(RunFor::Tagged), "Delta Trust,Ann Able,Cole Agency.");
    EXPECT_EQ(visited(RunFor::Everyone), "Ann Able,Bob Baker,Cole Agency,Delta Trust.");
    office.state.session.selection = Selection::IndividualsOnly;
    EXPECT_EQ(visited(RunFor::Everyone), "Ann Able,Bob Baker.");
    EXPECT_EQ(visited(RunFor::Tagged), "Delta Trust,Ann Able,Cole Agency.");

    RunOrder order(office.state, RunFor::Tagged);
    EXPECT_EQ(order.upcomingTagName(), padRight("Delta Trust", 30));
    order.next();
    EXPECT_EQ(order.upcomingTagName(), padRight("Ann Able", 30));
}

TEST(PrintRuns, EmptyFileGivesAnEmptyJob) {
    for (auto run : {printLabels, printClientReport}) {
        PrintOffice office("<Enter>");
        EXPECT_FALSE(runFlow([&] { run(office.state, RunFor::Everyone); }));
        EXPECT_TRUE(office.hasJob());
        EXPECT_EQ(office.job(), "");
    }
    PrintOffice office("letter.ltr<Enter><Enter><Enter>");
    office.folder.write("LETTER.LTR", "Hello.\r\n");
    EXPECT_FALSE(runFlow([&] { sendLetters(office.state, RunFor::Everyone); }));
    EXPECT_TRUE(office.hasJob());
    EXPECT_EQ(office.job(), "");
}

// A job the printer could not take is reported at the end of the run; the
// run then goes back as usual.
TEST(PrintRuns, UndeliveredJobIsReported) {
    for (std::string_view printer : {"command:exit 3", "folder:/proc/no-such-place", "nowhere"}) {
        SCOPED_TRACE(std::string(printer));
        RunOffice office("<F1>R<Enter>");
        office.s.settings = Settings::parse("PRINTER=" + std::string(printer));
        EXPECT_TRUE(office.browse());
        EXPECT_EQ(office.at(25, 18, 60),
                  padRight("The print job could not be delivered. Hit ENTER now!", 60));
        EXPECT_EQ(office.attribute(25, 18), 0x0F);
        EXPECT_FALSE(isBlank(office.line(23)));  // why
        EXPECT_EQ(office.s.backend.bells(), 1);

        RunOffice back("<F1>L<Enter><Enter>");
        back.s.settings = Settings::parse("PRINTER=" + std::string(printer));
        EXPECT_FALSE(back.browse());  // the main menu
    }
}

// A spool command's refusal: its first line of error output above the
// message, and where the whole job is kept to be printed again.
TEST(PrintRuns, RefusedJobSaysWhyAndWhereItIsKept) {
    RunOffice office("<F1>R<Enter>");
    office.s.settings = Settings::parse(
        "PRINTER=command:cat >/dev/null; echo 'lp: The printer or class does not exist.' >&2; exit 1");
    EXPECT_TRUE(office.browse());
    EXPECT_EQ(office.line(23), padRight("lp: The printer or class does not exist.", 80));
    EXPECT_EQ(office.line(24),
              padRight("The whole job is kept in PRINTOUT/JOB0001.PRN to be printed again.", 80));
    EXPECT_EQ(office.at(25, 18, 60), padRight("The print job could not be delivered. Hit ENTER now!", 60));
    EXPECT_NE(office.folder.read("PRINTOUT/JOB0001.PRN").find("Delta Trust"), std::string::npos);
}

// A job that cannot even be opened is reported before any client is
// visited: a letter run asks for no date and prints no letter, and every run
// goes back after the message.
TEST(PrintRuns, AJobThatCannotBeOpenedStopsTheRunAtOnce) {
    const std::string kNotDelivered = "The print job could not be delivered. Hit ENTER now!";
    for (std::string_view printer : {"folder:/proc/no-such-place", "nowhere"}) {
        SCOPED_TRACE(std::string(printer));
        RunOffice letters("letter.ltr<Enter><Enter>");
        letters.s.settings = Settings::parse("PRINTER=" + std::string(printer));
        EXPECT_TRUE(runFlow([&] { sendLetters(letters.state, RunFor::Everyone); }));
        EXPECT_EQ(letters.at(25, 18, 60), padRight(kNotDelivered, 60));
        EXPECT_EQ(letters.dump().find("letter date"), std::string::npos) << letters.dump();

        for (auto run : {printLabels, printClientReport}) {
            RunOffice office("<Enter><Enter>");
            office.s.settings = Settings::parse("PRINTER=" + std::string(printer));
            EXPECT_FALSE(runFlow([&] { run(office.state, RunFor::Everyone); }));
            EXPECT_EQ(office.s.backend.bells(), 1);
        }
    }
}

// A printer that takes no more lines (a full disk, a device gone) ends the
// run at once: the letters after the first are not tried, and the job is
// reported as not delivered.
TEST(PrintRuns, AJobThatStopsTakingLinesEndsTheRun) {
    RunOffice office("letter.ltr<Enter><Enter><Enter>");
    office.configure(3, "Y");  // a pause after each letter, if the run went on
    office.s.settings = Settings::parse("PRINTER=device:/dev/full");
    EXPECT_TRUE(runFlow([&] { sendLetters(office.state, RunFor::Everyone); }));
    EXPECT_EQ(office.at(25, 18, 60),
              padRight("The print job could not be delivered. Hit ENTER now!", 60));
    EXPECT_EQ(office.dump().find("Ready to print next letter."), std::string::npos)
        << office.dump();
}

TEST(PrintRuns, DeliveredJobSaysNothing) {
    RunOffice office("<F1>R<Enter>");
    office.s.settings = Settings::parse("PRINTER=command:cat > spooled.prn");
    EXPECT_FALSE(office.browse());
    EXPECT_EQ(office.s.backend.bells(), 0);
    EXPECT_NE(office.folder.read("spooled.prn").find("Delta Trust"), std::string::npos);
}

// --- another session changes the file during a run -------------------------

// Between two clients of a run another session deletes the one read ahead,
// changes the next and adds one behind the run: the deleted one is skipped,
// the changed one comes as it is now, none comes twice.
TEST(PrintRunsInASharedOffice, ARunSkipsClientsDeletedMeanwhileAndNeverMeetsOneTwice) {
    for (RunFor who : {RunFor::Everyone, RunFor::Tagged}) {
        SCOPED_TRACE(who == RunFor::Everyone ? "everyone" : "tagged");
        RunOffice office;
        for (std::string_view name : {"ABLE ANN", "BAKER BOB", "COLE AGENCY", "DELTA TRUST"}) {
            ClientRecord tagged;
            tagged.set(client::kSortKey, name);
            EXPECT_EQ(office.state.session.tags.toggle(tagged), Toggle::Tagged);
        }
        RunOrder order(office.state, who);
        auto first = order.next();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->sortKey(), testing::key("ABLE ANN"));
        {
            testing::OtherSession other;
            other.remove(testing::key("BAKER BOB"));
            ClientRecord cole = company("Cole Agency");
            cole.set(client::kCity, "New city");
            other.rewrite(cole);
            EXPECT_TRUE(other.clients.write(person("Al Aaron").bytes).ok());  // before the run's place
        }
        std::vector<std::string> rest;
        while (auto client = order.next()) rest.emplace_back(trimRight(client->get(client::kName)));
        EXPECT_EQ(rest, (std::vector<std::string>{"Cole Agency", "Delta Trust"}));
        ClientRecord cole;
        cole.set(client::kSortKey, "COLE AGENCY");
        ASSERT_TRUE(office.state.files.clients.read(cole.bytes).ok());
        EXPECT_EQ(cole.get(client::kCity), padRight("New city", 20));
    }
}

}  // namespace
}  // namespace meridock
