/*
 * Feeds literal text to readCsv and compares the rows, their line numbers and the reported
 * problems, then checks what csvField and csvRow write, both alone and by reading it back. The
 * last two tests take spreadsheet cells through guardedCell and textCell and back through
 * unguardedCell and textCellValue, so each pair must stay exact inverses. A change to a quoting or
 * guarding rule has to be made on both sides of its pair.
 */
#include "io/csv.h"

#include <gtest/gtest.h>

namespace meridock {
namespace {

using Fields = std::vector<std::string>;

TEST(CsvTest, QuotedFieldsHoldCommasQuotesAndLineBreaks) {
    CsvTable table = readCsv(
        "NAME,ADDRESS-1,COMMENT\r\n"
        "\"Public, John\",\"12 \"\"Elm\"\" St\",plain\r\n"
        "Ann Lee,\"first line\r\nsecond line\",\r\n"
        "Bob Ray,,last\r\n");
    ASSERT_TRUE(table.problems.empty());
    ASSERT_EQ(table.rows.size(), 4u);
    EXPECT_EQ(table.rows[1].fields, (Fields{"Public, John", "12 \"Elm\" St", "plain"}));
    EXPECT_EQ(table.rows[2].fields, (Fields{"Ann Lee", "first line\r\nsecond line", ""}));
    // A row's line is where it starts: the line break inside the quotes counts.
    EXPECT_EQ(table.rows[2].line, 3);
    EXPECT_EQ(table.rows[3].line, 5);
    EXPECT_EQ(table.rows[3].fields, (Fields{"Bob Ray", "", "last"}));
}

TEST(CsvTest, LineEndsByteOrderMarkAndEmptyLines) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: without the split, the A would become part of \xBF. The text also ends without a
    // line break, and its last row must still be read.
    CsvTable table = readCsv("\xEF\xBB\xBF" "A,B\n1,2\n\n3,4");
    ASSERT_TRUE(table.problems.empty());
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].fields, (Fields{"A", "B"}));
    EXPECT_EQ(table.rows[2].fields, (Fields{"3", "4"}));
    // The empty third line gives no row but is still counted.
    EXPECT_EQ(table.rows[2].line, 4);
}

TEST(CsvTest, ABadRowIsReportedAndReadingGoesOn) {
    struct Case {
        const char* what;
        const char* text;
        int badLine;
        const char* message;
        Fields lastRow;
    };
    // In the last case the open quote swallows "more" as well, so the row before it stays the last
    // one, and the problem carries the line of the opening quote.
    const Case cases[] = {
        {"text after a closing quote", "A,B\n\"x\"y,2\nok,3\n", 2, "text after the closing quote of a field", {"ok", "3"}},
        {"a quote in an unquoted field", "A,B\nx\"y,2\nok,3\n", 2, "a quote inside a field that does not start with one", {"ok", "3"}},
        {"a quote never closed", "A,B\nok,3\n\"open,4\nmore\n", 3, "a quoted field opened on line 3 is not closed", {"ok", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CsvTable table = readCsv(c.text);
        // Asserted, not expected, because problems[0] is read next.
        ASSERT_EQ(table.problems.size(), 1u);
        EXPECT_EQ(table.problems[0].line, c.badLine);
        EXPECT_EQ(table.problems[0].message, c.message);
        EXPECT_EQ(table.rows.back().fields, c.lastRow);
    }
}

TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyNeedIt) {
    struct Case {
        const char* value;
        const char* written;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"  leading", "\"  leading\""},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(csvField(c.value), c.written) << c.value;
    EXPECT_EQ(csvRow({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

TEST(CsvTest, WrittenRowsReadBackAsTheyWere) {
    Fields fields{"x, y", "\"q\"", "line\r\nbreak", " pad ", ""};
    CsvTable table = readCsv(csvRow(fields) + csvRow({"next"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].fields, fields);
    EXPECT_EQ(table.rows[1].line, 3);
}

TEST(CsvTest, CellsThatWouldRunAsFormulasAreGuardedAndComeBackExactly) {
    struct Case {
        const char* value;
        const char* cell;
    };
    // A value that already has apostrophes before a formula character gets one more ('=x becomes
    // ''=x), so taking one off restores it. An apostrophe before ordinary text is left alone both
    // ways.
    const Case cases[] = {
        {"=1+2", "'=1+2"},   {"+1 802", "'+1 802"}, {"-5", "'-5"},       {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},     {"\r=x", "'\r=x"},     {"'=x", "''=x"},     {"''+x", "'''+x"},
        {"plain", "plain"},  {"'quoted", "'quoted"}, {"'", "'"},          {"", ""},
        {"a=b", "a=b"},      {" =x", " =x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(guardedCell(c.value), c.cell);
        EXPECT_EQ(unguardedCell(c.cell), c.value);
    }
}

TEST(CsvTest, TextCellsKeepLeadingZeros) {
    EXPECT_EQ(textCell("05401"), "=\"05401\"");
    EXPECT_EQ(textCell("say \"hi\""), "=\"say \"\"hi\"\"\"");
    for (const char* value : {"05401", "030758", "", "say \"hi\""}) EXPECT_EQ(textCellValue(textCell(value)), value);
    for (const char* cell : {"05401", "=05401", "=\"05401", "=\"a\"b\"", "'=\"x\""})
        EXPECT_EQ(textCellValue(cell), std::nullopt) << cell;
}

}  // namespace
}  // namespace meridock
