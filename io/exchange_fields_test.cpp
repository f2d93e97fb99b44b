/*
 * These tests pin down how outside text becomes a client record and how the record turns back into
 * text. Most of them hand a map of fields to buildEntry, then read the fixed-width record it
 * returns; on failure they read the message left in `problem`. Values go in and come out as UTF-8,
 * while the record itself holds code page 437 bytes padded with blanks, so expected strings differ
 * between the two sides. The field-name and birth-date parsers are also tested alone, and the last
 * test fills records by hand to check the export side without buildEntry.
 */
#include "io/exchange_fields.h"

#include <gtest/gtest.h>

#include "services/base/fixed_text.h"

namespace meridock {
namespace {

using F = ExchangeField;

// A field left out of the list stays absent from the map, which is not the same as a field given
// as "". buildEntry tells the two apart for RECORD-TYPE. A field listed twice would keep its last
// text.
ImportedValues values(std::initializer_list<std::pair<F, std::string>> given) {
    ImportedValues v;
    for (const auto& [field, text] : given) v[field] = text;
    return v;
}

TEST(ExchangeFieldsTest, FieldNamesMatchWithoutCaseOrPunctuation) {
    EXPECT_EQ(fieldNamed("SORT-KEY"), F::SortKey);
    EXPECT_EQ(fieldNamed("sort key"), F::SortKey);
    EXPECT_EQ(fieldNamed("Memo_Line_3"), F::MemoLine3);
    EXPECT_EQ(fieldNamed("memo"), F::Memo);
    // A name that matches no field gives nullopt rather than a nearest guess.
    EXPECT_EQ(fieldNamed("Email"), std::nullopt);
}

// The first part of a BirthDate is always six digits, MMDDYY; the second is the year only when the
// text spells it with four digits. So "5/7/61" leaves the year empty, and "--0507" stores 00 for
// the year digits and "----" to say that no year was given.
TEST(ExchangeFieldsTest, BirthDatesInTheUsualSpellingsKeepTheirYear) {
    struct Case {
        const char* text;
        std::optional<BirthDate> date;
    };
    // The refused texts include days the month lacks (04/31, --0230), a day and month without the
    // leading dashes (5/7, 0507) and the year 0099. "000000" is accepted, as the stored form of no
    // date.
    const Case cases[] = {
        {"050761", BirthDate{"050761", ""}},       {"000000", BirthDate{"000000", ""}},
        {"5/7/61", BirthDate{"050761", ""}},       {"05/07/1961", BirthDate{"050761", "1961"}},
        {"1961-05-07", BirthDate{"050761", "1961"}}, {"19610507", BirthDate{"050761", "1961"}},
        {"1925-11-11", BirthDate{"111125", "1925"}}, {"2025-11-11", BirthDate{"111125", "2025"}},
        {"--0507", BirthDate{"050700", "----"}},   {"--05-07", BirthDate{"050700", "----"}},
        {"02/29/1960", BirthDate{"022960", "1960"}}, {"13/01/61", std::nullopt},
        {"04/31/61", std::nullopt},                {"May 7", std::nullopt},
        {"5/7", std::nullopt},                     {"0507", std::nullopt},
        {"--0230", std::nullopt},                  {"0099-05-07", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseBirthDate(c.text), c.date) << c.text;
}

TEST(ExchangeFieldsTest, TheBirthYearIsKeptBesideBirthDateAndExportedWhileItAgrees) {
    std::string problem;
    struct Case {
        const char* given;
        const char* digits;
        const char* yearInFull;
        const char* exported;
    };
    // The third case has six digits and no century, so the four-character year field stays blank
    // and the export falls back to the digits. The empty date is stored as zeros, yet exported as
    // empty text again.
    const Case cases[] = {
        {"1925-11-11", "111125", "1925", "1925-11-11"},
        {"--0415", "041500", "----", "--0415"},
        {"111125", "111125", "    ", "111125"},
        {"", "000000", "    ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        auto entry = buildEntry(values({{F::Name, "Old Timer"}, {F::BirthDate, c.given}}), DefaultKind::Individual,
                                problem);
        ASSERT_TRUE(entry) << problem;
        EXPECT_EQ(entry->client.get(client::kBirthDate), c.digits);
        EXPECT_EQ(entry->client.get(client::kBirthYearInFull), c.yearInFull);
        EXPECT_EQ(exportedValue(*entry, F::BirthDate), c.exported);
    }
    // The form changed the year to another YY: the full year no longer
    // agrees and is not used.
    auto entry = buildEntry(values({{F::Name, "Old Timer"}, {F::BirthDate, "1925-11-11"}}), DefaultKind::Individual,
                            problem);
    ASSERT_TRUE(entry);
    // Only the six digits change here; the year field still holds 1925. Its last two digits, 25,
    // no longer match the 30 in the date, so the stale year must be ignored.
    entry->client.set(client::kBirthDate, "111130");
    EXPECT_EQ(birthYearInFull(entry->client), std::nullopt);
    EXPECT_EQ(exportedValue(*entry, F::BirthDate), "111130");
}

TEST(ExchangeFieldsTest, AnIndividualGetsTheFormsSortKeyAndMMDDYY) {
    std::string problem;
    // The city literal is split after \xA9 because a hex escape takes in every hex digit that
    // follows, and the "a" of "al" would be one.
    auto entry = buildEntry(values({{F::Name, "mary ann smith"}, {F::SortKey, "IGNORED"},
                                    {F::BirthDate, "1961-05-07"}, {F::City, "Montr\xC3\xA9" "al"}}),
                            DefaultKind::Individual, problem);
    ASSERT_TRUE(entry) << problem;
    // The key is built from NAME, last word first and in capitals, then padded to 20 characters.
    // The SORT-KEY given in the input has no effect.
    EXPECT_EQ(entry->client.sortKey(), "SMITH MARY ANN      ");
    EXPECT_EQ(entry->client.get(client::kName), "mary ann smith                ");
    EXPECT_EQ(entry->client.get(client::kBirthDate), "050761");
    // The two UTF-8 bytes of the accented letter become the single code page 437 byte 0x82, so the
    // field width counts characters, not input bytes.
    EXPECT_EQ(entry->client.get(client::kCity), padRight("Montr\x82" "al", 20));
    EXPECT_EQ(entry->client.get(client::kRecordType), "  ");
    EXPECT_FALSE(entry->hasMemo);
}

TEST(ExchangeFieldsTest, ACompanyByRecordTypeOrByDefault) {
    std::string problem;
    // Lower-case "co" is enough to make a company, and it overrides the Individual default passed
    // in.
    auto byType = buildEntry(values({{F::Name, "The Acme Supply Company"}, {F::RecordType, "co"},
                                     {F::Contact, "Jane Roe"}}),
                             DefaultKind::Individual, problem);
    ASSERT_TRUE(byType) << problem;
    EXPECT_TRUE(byType->client.isCompany());
    // The leading "The" is dropped from the key, though words are not reordered as they are for a
    // person.
    EXPECT_EQ(byType->client.sortKey(), "ACME SUPPLY COMPANY ");
    EXPECT_EQ(byType->client.get(client::kContact), "Jane Roe            ");

    auto byDefault = buildEntry(values({{F::Name, "Globe"}}), DefaultKind::Company, problem);
    ASSERT_TRUE(byDefault) << problem;
    EXPECT_TRUE(byDefault->client.isCompany());
    // A RECORD-TYPE column that is blank says individual, whatever the default.
    auto blankType = buildEntry(values({{F::Name, "Globe"}, {F::RecordType, ""}}), DefaultKind::Company, problem);
    ASSERT_TRUE(blankType) << problem;
    EXPECT_FALSE(blankType->client.isCompany());
}

TEST(ExchangeFieldsTest, BadValuesSayWhatIsWrong) {
    struct Case {
        // An initializer_list does not own its elements. They last as long as `cases` because each
        // list is initialised in place there; a list copied out of the array must not outlive it.
        std::initializer_list<std::pair<F, std::string>> given;
        const char* problem;
    };
    // Limits are tried just past the edge where that is short to write: 61 characters for a memo
    // line of 60, nine lines for a memo of eight. "31/12/61" fails because the month is read
    // first.
    const Case cases[] = {
        {{{F::Name, "   "}}, "NAME is empty"},
        {{{F::Name, "A name much longer than thirty characters"}}, "NAME is longer than 30 characters"},
        {{{F::Name, "Ann"}, {F::State, "Ohio"}}, "STATE is longer than 2 characters"},
        {{{F::Name, "Ann"}, {F::Comment, "line\nbreak"}}, "COMMENT holds a line break"},
        {{{F::Name, "Ann \xE2\x82\xAC"}}, "NAME holds a character that code page 437 lacks"},
        {{{F::Name, "Ann \xFF"}}, "NAME is not UTF-8 text"},
        {{{F::Name, "Ann"}, {F::BirthDate, "31/12/61"}}, "BIRTH-DATE is not a date (MMDDYY, MM/DD/YYYY or YYYY-MM-DD)"},
        {{{F::Name, "Ann"}, {F::Contact, "Bob"}}, "CONTACT is given for an individual"},
        {{{F::Name, "Acme"}, {F::RecordType, "CO"}, {F::BirthDate, "050761"}}, "BIRTH-DATE is given for a company"},
        {{{F::Name, "Ann"}, {F::MemoLine1, std::string(61, 'x')}}, "MEMO-LINE-1 is longer than 60 characters"},
        {{{F::Name, "Ann"}, {F::MemoLine1, "x"}, {F::Memo, "y"}}, "MEMO is given beside MEMO-LINE fields"},
        {{{F::Name, "Ann"}, {F::Memo, "1\n2\n3\n4\n5\n6\n7\n8\n9"}}, "MEMO does not fit the memo's eight lines of 60 characters"},
        // RECORD-TYPE is CO or empty: a spreadsheet's "C" or "Company" is not
        // taken for an individual.
        {{{F::Name, "Acme"}, {F::RecordType, "C"}}, "RECORD-TYPE is \"C\": CO for a company, empty for an individual"},
        {{{F::Name, "Acme"}, {F::RecordType, "Company"}},
         "RECORD-TYPE is \"Company\": CO for a company, empty for an individual"},
        {{{F::Name, "Ann"}, {F::RecordType, "IN"}}, "RECORD-TYPE is \"IN\": CO for a company, empty for an individual"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a message left by an earlier case cannot satisfy
        // the comparison.
        std::string problem;
        EXPECT_FALSE(buildEntry(values(c.given), DefaultKind::Individual, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(ExchangeFieldsTest, TheMemoAsOneTextKeepsItsLinesAndWrapsLongOnes) {
    std::string problem;
    std::string longLine = "The agent called about the renewal of the policy and will call again next week.";
    // Both CR LF and a bare LF end a line, and the final newline must not produce a further memo
    // line.
    auto entry = buildEntry(values({{F::Name, "Ann Lee"}, {F::Memo, "first\r\n\r\n  indented\n" + longLine + "\n"}}),
                            DefaultKind::Individual, problem);
    ASSERT_TRUE(entry) << problem;
    EXPECT_TRUE(entry->hasMemo);
    // The memo is filed under the same key as its client, which is how the two records find each
    // other.
    EXPECT_EQ(entry->memo.get(memo::kSortKey), "LEE ANN             ");
    auto line = [&](size_t n) { return std::string(trimRight(entry->memo.get(memo::line(n)))); };
    EXPECT_EQ(line(1), "first");
    EXPECT_EQ(line(2), "");
    EXPECT_EQ(line(3), "  indented");
    // The break falls at a space: this part is 57 characters, and adding " call" would make 62,
    // over the limit of 60.
    EXPECT_EQ(line(4), "The agent called about the renewal of the policy and will");
    EXPECT_EQ(line(5), "call again next week.");
    EXPECT_EQ(line(6), "");
}

TEST(ExchangeFieldsTest, ExportedValuesLeaveOutWhatTheKindDoesNotHave) {
    // With no record type set, the entry counts as an individual, so BIRTH-DATE is exported and
    // CONTACT comes out empty; for the firm below it is the other way round.
    ClientEntry person;
    person.client.set(client::kName, "John Smith");
    person.client.set(client::kBirthDate, "050761");
    person.client.set(client::kCity, "Montr\x82" "al");
    EXPECT_EQ(exportedValue(person, F::BirthDate), "050761");
    EXPECT_EQ(exportedValue(person, F::Contact), "");
    EXPECT_EQ(exportedValue(person, F::City), "Montr\xC3\xA9" "al");

    ClientEntry firm;
    firm.client.set(client::kRecordType, "CO");
    firm.client.set(client::kContact, "Jane Roe");
    EXPECT_EQ(exportedValue(firm, F::BirthDate), "");
    EXPECT_EQ(exportedValue(firm, F::Contact), "Jane Roe");
}

}  // namespace
}  // namespace meridock
