#include "clients/client_form.h"

#include <gtest/gtest.h>

#include <optional>

#include "clients/client_office_testing.h"
#include "clients/other_sessions.h"

namespace meridock {
namespace {

constexpr std::string_view kAddAnother = "Hit ENTER to add another or hit ESC to stop.";
constexpr std::string_view kExisting = "Name is existing name. ENTER=retry. ESC=stop.";
constexpr std::string_view kChanged = "Record changed. Hit ENTER if OK. Else, hit ESC";
constexpr std::string_view kDuplicate = "Change=Duplicate name. Please ALTER name. Hit ENTER.";
constexpr std::string_view kDeleteQuestion = "Hit ENTER to delete the record. ESC to not delete.";

std::string tabs(int n) { return repeat("<Tab>", n); }
// From the first field of the individual form.
const std::string kToName = tabs(1);
const std::string kToComment = tabs(11);
const std::string kToBirthMonth = tabs(12);

// --- adding ------------------------------------------------------------------

TEST(AddingClients, NewIndividualIsStoredUnderItsKeyWithTheNameAsTyped) {
    ClientOffice office(kToName + "mary ann smith<Esc>");
    EXPECT_TRUE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    EXPECT_EQ(office.at(25, 18, 60), padRight(kAddAnother, 60));
    auto stored = office.find(key("SMITH MARY ANN"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->get(client::kName), padRight("mary ann smith", 30));
    EXPECT_EQ(stored->get(client::kRecordType), "  ");
    EXPECT_EQ(stored->get(client::kBirthDate), "000000");  // an empty date
}

TEST(AddingClients, FormShowsTheIndividualLayout) {
    ClientOffice office;
    EXPECT_TRUE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    // Adding mode: the blank white-on-red field, no memo key.
    EXPECT_EQ(office.s.attribute(22, 36), 0x47);
    EXPECT_EQ(office.s.attribute(22, 51), 0x47);
    EXPECT_EQ(office.at(23, 36, 13), std::string(13, ' '));
    // Fields bright white on blue at column 32, a label left of each.
    for (int line = 6; line <= 18; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(office.s.attribute(line, 32), 0x1F);
        EXPECT_NE(office.at(line, 1, 31).find_first_not_of(" \xba"), std::string::npos);
    }
    EXPECT_EQ(office.at(18, 34, 1), "/");
    EXPECT_EQ(office.at(18, 37, 1), "/");
}

TEST(AddingClients, AnotherClientAfterEnterAndTheMenuAfterEsc) {
    ClientOffice office(kToName + "Ann Lee<Esc><Enter>" + kToName + "Bo Berg<Esc><Esc>");
    EXPECT_FALSE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    EXPECT_EQ(office.clientKeys(), (std::vector<std::string>{"BERG BO", "LEE ANN"}));
}

// A second client under a key on file: the bell and the refusal, then
// ENTER to retry with the values as typed, or ESC to drop the new client.
TEST(AddingClients, TheSameKeyAgain) {
    const std::string kTwice = kToName + "John Smith<Esc><Enter>" + kToName + "JOHN SMITH<Esc>";
    struct Case {
        const char* what;
        std::string then;
        bool waiting;
        std::vector<std::string> keys;
        std::optional<std::string> line25;  // when the flow waits
        std::optional<std::string> nameShown;
    };
    const Case cases[] = {
        {"refused", "", true, {"SMITH JOHN"}, padRight(kExisting, 60), std::nullopt},
        {"ENTER retries with the typed values",
         "<Enter>",
         true,
         {"SMITH JOHN"},
         std::string(60, ' '),
         padRight("JOHN SMITH", 30)},
        {"an altered name is saved",
         "<Enter>" + kToName + "Jack<Esc><Esc>",
         false,
         {"SMITH JACK", "SMITH JOHN"},
         std::nullopt,
         std::nullopt},
        {"ESC drops the new client", "<Esc>", false, {"SMITH JOHN"}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientOffice office(kTwice + c.then);
        EXPECT_EQ(runFlow([&] { addClients(office.state, ClientKind::Individual); }), c.waiting);
        EXPECT_EQ(office.s.backend.bells(), 1);
        EXPECT_EQ(office.clientKeys(), c.keys);
        EXPECT_EQ(office.find(key("SMITH JOHN"))->get(client::kName), padRight("John Smith", 30));
        if (c.line25) EXPECT_EQ(office.at(25, 18, 60), *c.line25);
        if (c.nameShown) EXPECT_EQ(office.at(7, 32, 30), *c.nameShown);
    }
}

TEST(AddingClients, ANewClientNeverInheritsAStrayMemo) {
    // A memo whose client was deleted when the program was stopped between
    // the two deletions.
    ClientOffice office(kToName + "John Smith<Esc><Esc>");
    office.addMemo(key("SMITH JOHN"), {"belonged to the old John Smith"});
    EXPECT_FALSE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    EXPECT_EQ(office.clientKeys(), std::vector<std::string>{"SMITH JOHN"});
    EXPECT_TRUE(office.memoKeys().empty());
}

TEST(AddingClients, TwentyLetterSurnameFillsTheKey) {
    ClientOffice office(kToName + "Bob Abcdefghijklmnopqrstuvw<Esc><Esc>");
    EXPECT_FALSE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    EXPECT_EQ(office.clientKeys(), std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST"});
}

TEST(AddingClients, TheGlobeThenGlobeIsRefused) {
    ClientOffice office("The Globe<Esc><Enter>Globe<Esc>");
    EXPECT_TRUE(runFlow([&] { addClients(office.state, ClientKind::Company); }));
    EXPECT_EQ(office.at(25, 18, 60), padRight(kExisting, 60));
    EXPECT_EQ(office.clientKeys(), std::vector<std::string>{"GLOBE"});
    auto globe = office.find(key("GLOBE"));
    EXPECT_TRUE(globe->isCompany());
    EXPECT_EQ(globe->get(client::kName), padRight("The Globe", 30));
}

TEST(AddingClients, CompanyFormFieldsLandInTheCompanyPositions) {
    // NAME, ADDRESS-1, ADDRESS-2, CITY, STATE (auto-skip), ZIP, CONTACT, ...
    ClientOffice office(
        "Acme Ltd<Tab>1 Main St<Tab><Tab>Lakeview<Tab>OH44001<Tab>Jo Ames<Tab>"
        "Jo<Tab>555-0100<Esc><Esc>");
    EXPECT_FALSE(runFlow([&] { addClients(office.state, ClientKind::Company); }));
    auto acme = office.find(key("ACME LTD"));
    ASSERT_TRUE(acme);
    EXPECT_EQ(acme->get(client::kState), "OH");
    EXPECT_EQ(acme->get(client::kZip), padRight("44001", 10));
    EXPECT_EQ(acme->get(client::kContact), padRight("Jo Ames", 20));
    EXPECT_EQ(acme->get(client::kSalutationName), padRight("Jo", 20));
    EXPECT_EQ(acme->get(client::kWorkPhone), padRight("555-0100", 12));
    EXPECT_EQ(acme->get(client::kHomePhone), std::string(12, ' '));
    EXPECT_EQ(acme->get(client::kRecordType), "CO");
}

TEST(AddingClients, BirthDatePartsSkipOnAndTheYearEndsTheInputWithoutSaving) {
    ClientOffice office(kToName + "Ann Lee" + tabs(11) + "070485");
    EXPECT_TRUE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    EXPECT_TRUE(office.clientKeys().empty());  // filling the year is not ESC
    EXPECT_EQ(office.at(18, 32, 8), "07/04/85");
}

TEST(AddingClients, BirthDateIsStoredAsTyped) {
    ClientOffice office(kToName + "Ann Lee" + tabs(11) + "070485<Esc><Esc>");
    EXPECT_FALSE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    EXPECT_EQ(office.find(key("LEE ANN"))->get(client::kBirthDate), "070485");
}

TEST(AddingClients, EnterNeverSaves) {
    ClientOffice office(kToName + "Ann Lee<Enter><Enter>");
    EXPECT_TRUE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    EXPECT_TRUE(office.clientKeys().empty());
    EXPECT_EQ(office.at(7, 32, 7), "Ann Lee");
}

TEST(AddingClients, BlankNameGoesBackToTheMenuSilently) {
    ClientOffice office("Mr.<Esc>");
    EXPECT_FALSE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    EXPECT_TRUE(office.clientKeys().empty());
    EXPECT_EQ(office.s.backend.bells(), 0);
}

// --- changing ----------------------------------------------------------------

struct ChangingOffice : ClientOffice {
    ChangingOffice() {
        add(person("John Smith", "Lakeview", "555-0101"));
        add(person("Ann Lee", "Ames"));
        add(company("Acme Ltd", "Jo Ames"));
        add(person("Zed Zorn"));
        addMemo(key("SMITH JOHN"), {"Call in May", "Two children"});
    }
    BackTo change(std::string_view keys, std::string_view sortKey = "SMITH JOHN",
                  bool expectKeysLeft = false) {
        type(keys);
        BackTo result = BackTo::MainMenu;
        bool ranOut = runFlow([&] { result = changeClient(state, key(sortKey)); });
        EXPECT_EQ(ranOut, expectKeysLeft);
        return result;
    }
};

TEST(ChangingClients, ShowsTheClientWithTheMemoKey) {
    ChangingOffice office;
    office.change("", "SMITH JOHN", true);
    EXPECT_EQ(office.at(7, 32, 30), padRight("John Smith", 30));
    EXPECT_EQ(office.at(12, 32, 8), "Lakeview");
    EXPECT_EQ(office.at(23, 36, 13), "F7=Memo Field");
    EXPECT_EQ(office.s.attribute(23, 36), 0x46);
}

TEST(ChangingClients, EscOnAnUnchangedClientAsksNothing) {
    ChangingOffice office;
    EXPECT_EQ(office.change("<Esc>"), BackTo::BrowseList);
    EXPECT_EQ(office.clientKeys().size(), 4u);
}

TEST(ChangingClients, CommentChangeIsRewrittenInPlace) {
    ChangingOffice office;
    EXPECT_EQ(office.change(kToComment + "Golf<Esc><Enter>"), BackTo::BrowseList);
    auto john = office.find(key("SMITH JOHN"));
    EXPECT_EQ(john->get(client::kComment), padRight("Golf", 30));
    EXPECT_EQ(john->get(client::kCity), padRight("Lakeview", 20));
    EXPECT_EQ(office.clientKeys().size(), 4u);
}

TEST(ChangingClients, TheQuestionComesBeforeSaving) {
    ChangingOffice office;
    office.change(kToComment + "Golf<Esc>", "SMITH JOHN", true);
    EXPECT_EQ(office.at(25, 18, 60), padRight(kChanged, 60));
    EXPECT_EQ(office.find(key("SMITH JOHN"))->get(client::kComment), std::string(30, ' '));
}

TEST(ChangingClients, SurnameChangeMovesTheClientAndItsMemo) {
    ChangingOffice office;
    EXPECT_EQ(office.change(kToName + "John Jones<Esc><Enter>"), BackTo::BrowseList);
    EXPECT_FALSE(office.find(key("SMITH JOHN")));
    auto moved = office.find(key("JONES JOHN"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->get(client::kCity), padRight("Lakeview", 20));
    EXPECT_FALSE(office.findMemo(key("SMITH JOHN")));
    auto memo = office.findMemo(key("JONES JOHN"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->get(memo::line(1)), padRight("Call in May", 60));
    EXPECT_EQ(memo->get(memo::line(2)), padRight("Two children", 60));
}

TEST(ChangingClients, EscAtTheQuestionUndoesTheChangesOnTheForm) {
    ChangingOffice office;
    office.change(kToName + "John Jones<Esc><Esc>", "SMITH JOHN", true);
    EXPECT_EQ(office.at(7, 32, 30), padRight("John Smith", 30));  // as read
    EXPECT_EQ(office.at(25, 1, 80), std::string(80, ' '));
    // ESC on the undone form finds the client unchanged: nothing is written.
    EXPECT_EQ(office.change(kToName + "John Jones<Esc><Esc><Esc>"), BackTo::BrowseList);
    EXPECT_TRUE(office.find(key("SMITH JOHN")));
    EXPECT_FALSE(office.find(key("JONES JOHN")));
}

TEST(ChangingClients, DuplicateKeyIsRefusedAndTheChangesStayOnTheForm) {
    ChangingOffice office;
    office.change(kToName + "Zed Zorn  <Esc><Enter>", "SMITH JOHN", true);
    EXPECT_EQ(office.s.backend.bells(), 1);
    EXPECT_EQ(office.at(25, 18, 60), padRight(kDuplicate, 60));
    office.change(kToName + "Zed Zorn  <Esc><Enter><Enter>", "SMITH JOHN", true);
    EXPECT_EQ(office.at(7, 32, 30), padRight("Zed Zorn", 30));
    EXPECT_EQ(office.at(23, 36, 13), "F7=Memo Field");  // the form shown again
    // Both clients as they were.
    EXPECT_EQ(office.find(key("SMITH JOHN"))->get(client::kName), padRight("John Smith", 30));
    EXPECT_EQ(office.find(key("ZORN ZED"))->get(client::kCity), std::string(20, ' '));
    EXPECT_TRUE(office.findMemo(key("SMITH JOHN")));
}

TEST(ChangingClients, BlankNameGoesToTheMainMenuWithoutWriting) {
    ChangingOffice office;
    EXPECT_EQ(office.change(kToName + std::string(10, ' ') + "<Esc>"), BackTo::MainMenu);
    EXPECT_EQ(office.find(key("SMITH JOHN"))->get(client::kName), padRight("John Smith", 30));
}

TEST(ChangingClients, EnterAndOtherKeysDoNotSave) {
    ChangingOffice office;
    office.change(kToComment + "Golf<Enter><F1><F3>", "SMITH JOHN", true);
    EXPECT_EQ(office.at(17, 32, 4), "Golf");
    EXPECT_EQ(office.find(key("SMITH JOHN"))->get(client::kComment), std::string(30, ' '));
}

// The file in key order: ACME LTD (company), LEE ANN, SMITH JOHN, ZORN ZED.
struct StepCase {
    Selection selection;
    std::string_view from;
    std::string_view keys;
    std::string_view shownName;
};

TEST(ChangingClients, PgUpAndPgDnStepWithinTheSelection) {
    const StepCase cases[] = {
        {Selection::All, "SMITH JOHN", "<PgDn>", "Zed Zorn"},
        {Selection::All, "SMITH JOHN", "<PgUp>", "Ann Lee"},
        {Selection::All, "LEE ANN", "<PgUp>", "Acme Ltd"},
        {Selection::IndividualsOnly, "LEE ANN", "<PgUp>", "Ann Lee"},  // first individual
        {Selection::CompaniesOnly, "ACME LTD", "<PgDn>", "Acme Ltd"},  // only company
        {Selection::All, "ZORN ZED", "<PgDn>", "Zed Zorn"},            // last client
        {Selection::All, "ZORN ZED", "<PgDn><PgDn><PgUp>", "John Smith"},
        {Selection::All, "ACME LTD", "<PgDn><PgDn><PgDn><PgDn>", "Zed Zorn"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::string(c.keys));
        ChangingOffice office;
        office.state.session.selection = c.selection;
        office.change(c.keys, c.from, true);
        EXPECT_EQ(office.at(7, 32, 30), padRight(c.shownName, 30));
    }
}

TEST(ChangingClients, SteppingToTheOtherKindShowsItsForm) {
    ChangingOffice office;
    office.change("<PgUp><PgUp>", "SMITH JOHN", true);
    EXPECT_EQ(office.at(3, 27, 27), "C O M P A N Y   C L I E N T");
    EXPECT_EQ(office.at(13, 32, 7), "Jo Ames");            // CONTACT
    EXPECT_EQ(office.at(18, 32, 8), std::string(8, ' '));  // no birth date

    // A change typed there lands in the company's fields.
    EXPECT_EQ(office.change("<PgUp><PgUp>" + tabs(6) + "Al Bo<Esc><Enter>"), BackTo::BrowseList);
    auto acme = office.find(key("ACME LTD"));
    EXPECT_EQ(acme->get(client::kContact), padRight("Al Boes", 20));
    EXPECT_TRUE(acme->isCompany());
    EXPECT_EQ(office.find(key("SMITH JOHN"))->get(client::kName), padRight("John Smith", 30));

    office.change("<PgUp><PgUp><PgDn>", "SMITH JOHN", true);
    EXPECT_EQ(office.at(3, 24, 33), "I N D I V I D U A L   C L I E N T");
    EXPECT_EQ(office.at(18, 34, 1), "/");
}

TEST(ChangingClients, SteppingDropsUnsavedChanges) {
    ChangingOffice office;
    EXPECT_EQ(office.change(kToComment + "Golf<PgDn>" + kToComment + "Chess<Esc><Enter>"),
              BackTo::BrowseList);
    EXPECT_EQ(office.find(key("SMITH JOHN"))->get(client::kComment), std::string(30, ' '));
    EXPECT_EQ(office.find(key("ZORN ZED"))->get(client::kComment), padRight("Chess", 30));
}

TEST(ChangingClients, F9AsksAndEscKeepsTheClient) {
    ChangingOffice office;
    office.change("<F9>", "SMITH JOHN", true);
    EXPECT_EQ(office.at(25, 18, 60), padRight(kDeleteQuestion, 60));
    EXPECT_TRUE(office.find(key("SMITH JOHN")));
}

TEST(ChangingClients, F9DeletesTheClientAndItsMemo) {
    ChangingOffice office;
    EXPECT_EQ(office.change("<F9><Enter>"), BackTo::BrowseList);
    EXPECT_FALSE(office.find(key("SMITH JOHN")));
    EXPECT_FALSE(office.findMemo(key("SMITH JOHN")));
    EXPECT_EQ(office.clientKeys().size(), 3u);
}

TEST(ChangingClients, F9EscThenEscLeavesTheFormAsUnchanged) {
    ChangingOffice office;
    EXPECT_EQ(office.change("<F9><Esc><Esc>"), BackTo::BrowseList);
    EXPECT_EQ(office.clientKeys().size(), 4u);
}

TEST(ChangingClients, F5DialsAndShowsTheFormAgain) {
    ChangingOffice office;
    office.state.config.lines[13].replace(16, 25, padRight("2", 25));  // MODEM PORT
    std::vector<std::string> dialed;
    office.s.programs.registerBuiltIn("TELRIG", [&](Services& services) -> uint8_t {
        dialed.push_back(services.programs.commandLine());
        return 0;
    });
    office.change(kToComment + "Golf<F5>", "SMITH JOHN", true);
    EXPECT_EQ(dialed, std::vector<std::string>{"TELRIG 2 5550101      "});
    EXPECT_EQ(office.at(7, 32, 10), "John Smith");
    EXPECT_EQ(office.at(17, 32, 4), "Golf");  // unsaved changes kept
    EXPECT_EQ(office.at(23, 36, 13), "F7=Memo Field");

    // The files were closed and opened again for the dialer; stepping still
    // goes on from the client shown.
    office.change("<F5><PgDn>", "SMITH JOHN", true);
    EXPECT_EQ(office.at(7, 32, 30), padRight("Zed Zorn", 30));
}

TEST(ChangingClients, MemoAndBackKeepsUnsavedChanges) {
    ChangingOffice office;
    office.change(kToComment + "Golf<F7><Esc>", "SMITH JOHN", true);
    EXPECT_EQ(office.at(7, 32, 10), "John Smith");
    EXPECT_EQ(office.at(17, 32, 4), "Golf");
    EXPECT_EQ(office.at(23, 36, 13), "F7=Memo Field");
}

// --- another session at the same client -------------------------------------

ClientRecord withComment(ClientRecord r, std::string_view comment) {
    r.set(client::kComment, comment);
    return r;
}

const ClientRecord kJohn = person("John Smith", "Lakeview", "555-0101");

void changeJohnsComment(OtherSession& other) { other.rewrite(withComment(kJohn, "Theirs")); }
void deleteJohn(OtherSession& other) { other.remove(key("SMITH JOHN")); }

// The save meets another session's change made after the form read the
// client: nothing is written, the agent's typing stays, the question is
// asked.
TEST(ChangingInASharedOffice, ASaveAfterAnotherUsersChangeWritesNothingAndAsks) {
    struct Case {
        void (*meanwhile)(OtherSession&);
        std::string_view question;
        std::optional<std::string_view> commentOnFile;
    };
    const Case cases[] = {{changeJohnsComment, other_session::kChanged, "Theirs"},
                          {deleteJohn, other_session::kDeleted, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        ChangingOffice office;
        office.meanwhile(c.meanwhile, "<Esc><Enter>");
        office.change(kToComment + "Mine", "SMITH JOHN", true);
        EXPECT_EQ(office.at(25, 18, 60), padRight(c.question, 60));
        EXPECT_EQ(office.at(17, 32, 4), "Mine");
        auto onFile = office.find(key("SMITH JOHN"));
        ASSERT_EQ(onFile.has_value(), c.commentOnFile.has_value());
        if (onFile) {
            EXPECT_EQ(onFile->get(client::kComment), padRight(*c.commentOnFile, 30));
        }
    }
}

// The answers: ENTER keeps the agent's version (saved over the other, or
// added again), ESC takes the other session's (shown on the form, or the
// client left deleted with its memo).
TEST(ChangingInASharedOffice, TheAgentChoosesWhoseVersionStays) {
    struct Case {
        const char* name;
        void (*meanwhile)(OtherSession&);
        const char* answer;
        std::optional<std::string_view> commentOnFile;
        bool backAtTheList;
    };
    const Case cases[] = {
        {"changed, ENTER saves mine", changeJohnsComment, "<Enter>", "Mine", true},
        {"changed, ESC shows theirs", changeJohnsComment, "<Esc>", "Theirs", false},
        {"deleted, ENTER adds it again", deleteJohn, "<Enter>", "Mine", true},
        {"deleted, ESC leaves it", deleteJohn, "<Esc>", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangingOffice office;
        office.meanwhile(c.meanwhile, std::string("<Esc><Enter>") + c.answer);
        office.change(kToComment + "Mine", "SMITH JOHN", !c.backAtTheList);
        auto onFile = office.find(key("SMITH JOHN"));
        ASSERT_EQ(onFile.has_value(), c.commentOnFile.has_value());
        if (onFile) {
            EXPECT_EQ(onFile->get(client::kComment), padRight(*c.commentOnFile, 30));
            EXPECT_EQ(onFile->get(client::kCity), padRight("Lakeview", 20));
        }
        if (!c.backAtTheList) {
            EXPECT_EQ(office.at(17, 32, 6), "Theirs");
        }
        if (!onFile) {
            EXPECT_FALSE(office.findMemo(key("SMITH JOHN"))) << "no memo without its client";
        }
        EXPECT_EQ(office.clientKeys().size(), onFile ? 4u : 3u);
    }
}

// A new name given over another session's change (ENTER at the question)
// moves the client and its memo together, each in one change.
TEST(ChangingInASharedOffice, ARenameOverAnotherUsersChangeMovesTheMemoWithTheClient) {
    ChangingOffice office;
    office.meanwhile(changeJohnsComment, "<Esc><Enter><Enter>");
    EXPECT_EQ(office.change(kToName + "John Jones"), BackTo::BrowseList);
    EXPECT_FALSE(office.find(key("SMITH JOHN")));
    EXPECT_FALSE(office.findMemo(key("SMITH JOHN")));
    auto moved = office.find(key("JONES JOHN"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->get(client::kComment), std::string(30, ' '));  // the agent's version
    auto memo = office.findMemo(key("JONES JOHN"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->get(memo::line(1)), padRight("Call in May", 60));
}

// F9 on a client another session changed since the form read it.
TEST(ChangingInASharedOffice, DeletingAClientAnotherUserChangedIsPutToTheAgent) {
    for (bool deleteIt : {true, false}) {
        SCOPED_TRACE(deleteIt);
        ChangingOffice office;
        office.meanwhile(changeJohnsComment, std::string("<F9><Enter>") + (deleteIt ? "<Enter>" : "<Esc>"));
        office.change("", "SMITH JOHN", !deleteIt);
        EXPECT_EQ(office.find(key("SMITH JOHN")).has_value(), !deleteIt);
        EXPECT_EQ(office.findMemo(key("SMITH JOHN")).has_value(), !deleteIt);
        if (!deleteIt) {
            EXPECT_EQ(office.at(17, 32, 6), "Theirs");
        }
    }
    // One deleted meanwhile is gone as asked.
    ChangingOffice office;
    office.meanwhile(deleteJohn, "<F9><Enter>");
    EXPECT_EQ(office.change("", "SMITH JOHN"), BackTo::BrowseList);
    EXPECT_EQ(office.clientKeys().size(), 3u);
}

// Two agents add the same client: the second gets the duplicate-name
// answer the form has always given.
TEST(AddingInASharedOffice, TheSecondOfTwoAgentsAddingOneClientIsTold) {
    ClientOffice office;
    office.meanwhile([](OtherSession& other) { EXPECT_TRUE(other.clients.write(person("Ann Lee", "Theirs").bytes).ok()); },
                     "<Esc>");
    office.type(kToName + "Ann Lee");
    EXPECT_TRUE(runFlow([&] { addClients(office.state, ClientKind::Individual); }));
    EXPECT_EQ(office.at(25, 18, 60), padRight(kExisting, 60));
    EXPECT_EQ(office.find(key("LEE ANN"))->get(client::kCity), padRight("Theirs", 20));
}

// A record stored under another key than its own SORT-KEY (a file made by
// hand): the form opened from that stored key changes and deletes that
// record, never the client whose key its SORT-KEY names.
TEST(ChangingInASharedOffice, ARecordUnderAForeignKeyIsChangedAndDeletedWhereItIsStored) {
    for (bool change : {true, false}) {
        SCOPED_TRACE(change ? "changed" : "deleted");
        ChangingOffice office;
        ClientRecord crafted = person("Crafted Client");
        crafted.set(client::kSortKey, "SMITH JOHN");
        office.addUnderKey("AAA", crafted);
        const ClientRecord john = *office.find(key("SMITH JOHN"));
        EXPECT_EQ(office.change(change ? kToComment + "Golf<Esc><Enter>" : "<F9><Enter>", "AAA"),
                  BackTo::BrowseList);
        EXPECT_EQ(office.find(key("SMITH JOHN")), john) << "the client the SORT-KEY names is untouched";
        EXPECT_TRUE(office.findMemo(key("SMITH JOHN")));
        EXPECT_FALSE(office.stored(key("AAA")));
        if (change) {
            auto saved = office.find(key("CLIENT CRAFTED"));
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->get(client::kComment), padRight("Golf", 30));
        }
    }
}

}  // namespace
}  // namespace meridock
