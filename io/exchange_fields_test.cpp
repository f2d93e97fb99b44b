#include "io/exchange_fields.h"

#include <gtest/gtest.h>

#include "services/base/fixed_text.h"

namespace meridock {
namespace {

using F = ExchangeField;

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
    EXPECT_EQ(fieldNamed("Email"), std::nullopt);
}

TEST(ExchangeFieldsTest, BirthDatesInTheUsualSpellings) {
    struct Case {
        const char* text;
        std::optional<std::string> digits;
    };
    const Case cases[] = {
        {"050761", "050761"},   {"000000", "000000"},     {"5/7/61", "050761"},
        {"05/07/1961", "050761"}, {"1961-05-07", "050761"}, {"19610507", "050761"},
        {"--0507", "050700"},   {"02/29/1960", "022960"}, {"13/01/61", std::nullopt},
        {"04/31/61", std::nullopt}, {"May 7", std::nullopt}, {"5/7", std::nullopt},
        {"0507", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(birthDateDigits(c.text), c.digits) << c.text;
}

TEST(ExchangeFieldsTest, AnIndividualGetsTheFormsSortKeyAndMMDDYY) {
    std::string problem;
    auto entry = buildEntry(values({{F::Name, "mary ann smith"}, {F::SortKey, "IGNORED"},
                                    {F::BirthDate, "1961-05-07"}, {F::City, "Montr\xC3\xA9" "al"}}),
                            DefaultKind::Individual, problem);
    ASSERT_TRUE(entry) << problem;
    EXPECT_EQ(entry->client.sortKey(), "SMITH MARY ANN      ");
    EXPECT_EQ(entry->client.get(client::kName), "mary ann smith                ");
    EXPECT_EQ(entry->client.get(client::kBirthDate), "050761");
    EXPECT_EQ(entry->client.get(client::kCity), padRight("Montr\x82" "al", 20));
    EXPECT_EQ(entry->client.get(client::kRecordType), "  ");
    EXPECT_FALSE(entry->hasMemo);
}

TEST(ExchangeFieldsTest, ACompanyByRecordTypeOrByDefault) {
    std::string problem;
    auto byType = buildEntry(values({{F::Name, "The Acme Supply Company"}, {F::RecordType, "co"},
                                     {F::Contact, "Jane Roe"}}),
                             DefaultKind::Individual, problem);
    ASSERT_TRUE(byType) << problem;
    EXPECT_TRUE(byType->client.isCompany());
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
        std::initializer_list<std::pair<F, std::string>> given;
        const char* problem;
    };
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
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(buildEntry(values(c.given), DefaultKind::Individual, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(ExchangeFieldsTest, TheMemoAsOneTextKeepsItsLinesAndWrapsLongOnes) {
    std::string problem;
    std::string longLine = "The agent called about the renewal of the policy and will call again next week.";
    auto entry = buildEntry(values({{F::Name, "Ann Lee"}, {F::Memo, "first\r\n\r\n  indented\n" + longLine + "\n"}}),
                            DefaultKind::Individual, problem);
    ASSERT_TRUE(entry) << problem;
    EXPECT_TRUE(entry->hasMemo);
    EXPECT_EQ(entry->memo.get(memo::kSortKey), "LEE ANN             ");
    auto line = [&](size_t n) { return std::string(trimRight(entry->memo.get(memo::line(n)))); };
    EXPECT_EQ(line(1), "first");
    EXPECT_EQ(line(2), "");
    EXPECT_EQ(line(3), "  indented");
    EXPECT_EQ(line(4), "The agent called about the renewal of the policy and will");
    EXPECT_EQ(line(5), "call again next week.");
    EXPECT_EQ(line(6), "");
}

TEST(ExchangeFieldsTest, ExportedValuesLeaveOutWhatTheKindDoesNotHave) {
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
