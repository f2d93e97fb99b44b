#include "catalog/letter_catalog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalog/catalog_module.h"
#include "services/base/fixed_text.h"
#include "services/testing.h"

namespace meridock {
namespace {

using testing::OfficeFolder;
using testing::ScriptedServices;

constexpr uint8_t kBoxAttribute = 0x1E;          // bright yellow on blue
constexpr uint8_t kCategoryBarAttribute = 0x30;  // black on cyan
constexpr uint8_t kListAttribute = 0x0E;         // bright yellow on black
constexpr uint8_t kLetterBarAttribute = 0x2F;    // bright white on green

// A catalog file written byte by byte: slot n holds the number, 26 lines of
// 58 characters, a space, CR LF. Letters not given get one line of text.
std::string catalogFile(const std::map<int, std::vector<std::string>>& letters, int records = 100) {
    std::string file;
    for (int n = 1; n <= records; ++n) {
        auto given = letters.find(n);
        std::vector<std::string> lines =
            given != letters.end()
                ? given->second
                : std::vector<std::string>{"Text of letter " + std::to_string(n) + "."};
        char number[4];
        std::snprintf(number, sizeof number, "%03d", n);
        file += number;
        for (size_t k = 0; k < 26; ++k) file += padRight(k < lines.size() ? lines[k] : "", 58);
        file += " \r\n";
    }
    return file;
}

// Letter 7 has a paragraph line; letter 3 fills the preview with a paragraph
// starting when line 18 is next; letter 4 has 26 plain lines.
std::vector<std::string> numberedLines(int count, int paragraphAt = 0) {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k)
        lines.push_back((k == paragraphAt ? "\\" : "") + std::string("Line ") + std::to_string(k));
    return lines;
}
const std::map<int, std::vector<std::string>> kLetters{
    {7,
     {"Thank you for seeing me last week.", "\\Greetings from all of us at the office.",
      "We look forward to seeing you."}},
    {3, numberedLines(26, 16)},
    {4, numberedLines(26)},
};

struct Catalog {
    explicit Catalog(std::string_view keys, bool withCatalogFile = true) : run(keys) {
        if (withCatalogFile) office.write("LETTER.INF", catalogFile(kLetters));
    }
    // Runs the module until it ends (its return code) or the keys run out (nullopt).
    std::optional<int> play(std::filesystem::path installedData = {}) {
        LetterCatalog catalog(std::move(installedData));
        try {
            return catalog.run(run.services);
        } catch (const KeysExhausted&) {
            return std::nullopt;
        }
    }
    // Which category row carries the bar (0: none or more than one).
    int categoryBar() const {
        int found = 0;
        for (int n = 1; n <= 8; ++n) {
            uint8_t a = run.attribute(7 + n, 33);
            if (a == kCategoryBarAttribute) {
                if (found) return 0;
                found = n;
            } else if (a != kBoxAttribute) {
                return 0;
            }
        }
        return found;
    }
    // Which list line carries the bar (0: none or more than one).
    int letterBar() const {
        int found = 0;
        for (int line = 5; line <= 24; ++line)
            if (run.attribute(line, 26) == kLetterBarAttribute) {
                if (found) return 0;
                found = line;
            }
        return found;
    }

    OfficeFolder office;
    ScriptedServices run;
};

std::string text(const ScriptedServices& run, int line, int column, size_t length) {
    return run.line(line).substr(column - 1, length);
}

TEST(LetterCatalog, StartRemovesAnEarlierHandOffFileAlsoWhenTheUserQuits) {
    Catalog catalog("<Esc>");
    catalog.office.write("WHATLTR.FLE", "OLD.LTR\r\n");
    EXPECT_EQ(catalog.play(), 0);
    EXPECT_FALSE(catalog.office.exists("WHATLTR.FLE"));
    for (int line = 1; line <= 25; ++line) EXPECT_TRUE(isBlank(catalog.run.line(line))) << line;
}

TEST(LetterCatalog, CategoryMenuShowsTheBoxWithTheBarOnCategoryOne) {
    Catalog catalog("");
    EXPECT_EQ(catalog.play(), std::nullopt);
    const ScriptedServices& run = catalog.run;
    EXPECT_EQ(text(run, 5, 20, 41), "\xBA CATEGORY \xBA DESCRIPTION                \xBA");
    EXPECT_EQ(text(run, 4, 20, 2), "\xC9\xCD");
    EXPECT_EQ(text(run, 8, 20, 41), "\xBA    1     \xBA THE PROSPECTOR             \xBA");
    EXPECT_EQ(text(run, 13, 20, 41), "\xBA    6     \xBA THE BUSINESS MARKET        \xBA");
    EXPECT_EQ(text(run, 16, 60, 1), "\xBC");
    EXPECT_EQ(text(run, 18, 20, 41), "Highlight choice & hit ENTER.....ESC=Quit");
    EXPECT_EQ(run.attribute(18, 42), 0x4E);
    EXPECT_EQ(run.attribute(18, 43), 0x4F);
    EXPECT_EQ(run.attribute(18, 53), 0x4F);
    EXPECT_EQ(run.attribute(18, 56), 0x4E);
    // The bar covers columns 33-51 of the row.
    EXPECT_EQ(run.attribute(8, 32), kBoxAttribute);
    EXPECT_EQ(run.attribute(8, 33), kCategoryBarAttribute);
    EXPECT_EQ(run.attribute(8, 51), kCategoryBarAttribute);
    EXPECT_EQ(run.attribute(8, 52), kBoxAttribute);
    EXPECT_EQ(catalog.categoryBar(), 1);
    EXPECT_EQ(run.screen.model().cursor, (Position{25, 80}));
}

TEST(LetterCatalog, CategoryBarWrapsAndAnyOtherKeyMovesItDown) {
    struct Case {
        std::string_view keys;
        int category;
    };
    const Case cases[] = {
        {"<Up>", 8},
        {"<Up><Down>", 1},
        {"<Up><Up>", 7},
        {"<Down><Down><Down><Down><Down><Down><Down>", 8},
        {"<Down><Down><Down><Down><Down><Down><Down><Down>", 1},
        {"x", 2},
        {"Q<Space><F3>", 4},
        {"<Up><Left>", 1},
    };
    for (const Case& c : cases) {
        Catalog catalog(c.keys);
        EXPECT_EQ(catalog.play(), std::nullopt);
        EXPECT_EQ(catalog.categoryBar(), c.category) << c.keys;
    }
}

TEST(LetterCatalog, PolicyServiceListsLettersSixtySevenToEightySixOnLinesFiveToTwentyFour) {
    Catalog catalog("<Up><Down><Down><Down><Down><Down><Down><Down><Enter>");
    EXPECT_EQ(catalog.play(), std::nullopt);
    const ScriptedServices& run = catalog.run;
    EXPECT_EQ(text(run, 1, 19, 37), std::string(7, ' ') + "POLICY SERVICE                ");
    EXPECT_EQ(run.attribute(1, 19), 0x1F);
    EXPECT_EQ(run.attribute(1, 55), 0x1F);
    EXPECT_EQ(text(run, 3, 19, 37), "LTR #  DESCRIPTION                   ");
    EXPECT_EQ(run.attribute(3, 19), 0x4F);
    EXPECT_EQ(text(run, 5, 20, 36), "067   RENEWAL FAILURE               ");
    EXPECT_EQ(text(run, 24, 20, 36), "086   UNSUCCESSFUL CLOSING          ");
    EXPECT_EQ(text(run, 13, 26, 30), padRight("NEW COVERAGE CONVERSI0N", 30));
    EXPECT_EQ(text(run, 25, 20, 41), "Highlight choice & hit ENTER.....ESC=Quit");
    EXPECT_EQ(run.attribute(25, 43), 0x4F);
    EXPECT_EQ(run.attribute(5, 20), kListAttribute);
    EXPECT_EQ(run.attribute(6, 26), kListAttribute);
    EXPECT_EQ(run.attribute(5, 25), 0x07);  // between the number and the bar
    EXPECT_EQ(run.attribute(5, 26), kLetterBarAttribute);
    EXPECT_EQ(run.attribute(5, 55), kLetterBarAttribute);
    EXPECT_EQ(catalog.letterBar(), 5);
}

TEST(LetterCatalog, LetterBarWrapsBetweenTheFirstAndTheLastLetterOfTheCategory) {
    struct Case {
        std::string_view keys;
        int line;
    };
    const Case cases[] = {
        {"<Enter><Down><Down><Down><Down><Down>", 10},
        {"<Enter><Down><Down><Down><Down><Down><Down>", 5},
        {"<Enter><Up>", 10},
        {"<Enter><Up><Down>", 5},
        {"<Enter>a<Space>", 7},
        {"<Up><Enter><Up>", 18},  // health coverages: letters 87-100
    };
    for (const Case& c : cases) {
        Catalog catalog(c.keys);
        EXPECT_EQ(catalog.play(), std::nullopt);
        EXPECT_EQ(catalog.letterBar(), c.line) << c.keys;
        EXPECT_EQ(catalog.run.attribute(c.line == 5 ? 6 : 5, 26), kListAttribute) << c.keys;
    }
}

TEST(LetterCatalog, PreviewShowsTheDescriptionAndTheBeginningOfTheLetter) {
    Catalog catalog("<Down><Enter><Enter>");  // letter 7
    EXPECT_EQ(catalog.play(), std::nullopt);
    const ScriptedServices& run = catalog.run;
    EXPECT_EQ(text(run, 1, 1, 31), padRight("REFERRAL FROM ACQUAINTANCE", 30) + " ");
    EXPECT_EQ(run.attribute(1, 30), 0x2F);
    EXPECT_EQ(run.attribute(1, 31), 0x07);
    EXPECT_EQ(trimRight(run.line(3)), "Thank you for seeing me last week.");
    // The paragraph line leaves an empty line and loses its backslash.
    EXPECT_TRUE(isBlank(run.line(4)));
    EXPECT_EQ(trimRight(run.line(5)), "Greetings from all of us at the office.");
    EXPECT_EQ(trimRight(run.line(6)), "We look forward to seeing you.");
    EXPECT_EQ(run.attribute(5, 58), kListAttribute);
    EXPECT_EQ(run.attribute(5, 59), 0x07);
    EXPECT_EQ(text(run, 23, 13, 29), "PORTION OF LETTER SHOWN ABOVE");
    EXPECT_EQ(run.attribute(23, 13), 0x4F);
    EXPECT_EQ(trimRight(run.line(24)), "HIT ENTER TO ACCEPT THE LETTER OR ESC TO SEE ANOTHER");
    EXPECT_EQ(run.attribute(24, 1), 0x1F);
}

TEST(LetterCatalog, PreviewStopsAtLineNineteen) {
    struct Case {
        std::string_view keys;
        int lastShownLine;  // screen line of the last text line shown
        std::string lastShown;
    };
    const Case cases[] = {
        // 26 plain lines: text lines 1-16 on screen lines 3-18.
        {"<Enter><Down><Down><Down><Enter>", 18, "Line 16"},
        // Text line 16 starts a paragraph when line 18 is next: drawn on 19.
        {"<Enter><Down><Down><Enter>", 19, "Line 16"},
    };
    for (const Case& c : cases) {
        Catalog catalog(c.keys);
        EXPECT_EQ(catalog.play(), std::nullopt);
        EXPECT_EQ(trimRight(catalog.run.line(3)), "Line 1") << c.keys;
        EXPECT_EQ(trimRight(catalog.run.line(c.lastShownLine)), c.lastShown) << c.keys;
        for (int line = c.lastShownLine + 1; line <= 22; ++line)
            EXPECT_TRUE(isBlank(catalog.run.line(line))) << c.keys << " line " << line;
    }
}

TEST(LetterCatalog, EscFromThePreviewPutsTheBarOnThePreviewedLetter) {
    Catalog catalog("<Enter><Down><Down><Enter><Esc>");  // letter 3
    EXPECT_EQ(catalog.play(), std::nullopt);
    EXPECT_EQ(text(catalog.run, 3, 19, 5), "LTR #");
    EXPECT_EQ(text(catalog.run, 7, 20, 3), "003");
    EXPECT_EQ(catalog.letterBar(), 7);
}

TEST(LetterCatalog, EscFromTheListReturnsToTheSameCategoryAndItsListStartsAgainAtLineFive) {
    Catalog back("<Down><Enter><Down><Down><Esc>");
    EXPECT_EQ(back.play(), std::nullopt);
    EXPECT_EQ(text(back.run, 5, 20, 41), "\xBA CATEGORY \xBA DESCRIPTION                \xBA");
    EXPECT_EQ(back.categoryBar(), 2);

    Catalog again("<Down><Enter><Down><Down><Esc><Enter>");
    EXPECT_EQ(again.play(), std::nullopt);
    EXPECT_EQ(text(again.run, 5, 20, 3), "007");
    EXPECT_EQ(again.letterBar(), 5);
}

TEST(LetterCatalog, AcceptingLetterSevenWritesRnote007AndTheHandOffLine) {
    Catalog catalog("<Down><Enter><Enter><Enter>");
    EXPECT_EQ(catalog.play(), std::nullopt);  // waiting at the name
    const ScriptedServices& run = catalog.run;
    EXPECT_EQ(trimRight(run.line(23)), "FILE WILL BE CALLED: RNOTE007.LTR");
    EXPECT_EQ(run.attribute(23, 1), 0x0F);
    EXPECT_EQ(run.attribute(23, 22), 0x4E);
    EXPECT_EQ(run.attribute(23, 33), 0x4E);
    EXPECT_EQ(run.attribute(23, 34), 0x07);
    EXPECT_EQ(trimRight(run.line(24)), "CHANGE OR KEEP. HIT ENTER WHEN READY");
    // The rest of the preview stays.
    EXPECT_EQ(trimRight(run.line(3)), "Thank you for seeing me last week.");

    Catalog accepted("<Down><Enter><Enter><Enter><Enter>");
    accepted.office.write("WHATLTR.FLE", "EARLIER.LTR\r\n");
    EXPECT_EQ(accepted.play(), 0);
    EXPECT_EQ(accepted.office.read("RNOTE007.LTR"),
              "Thank you for seeing me last week.\r\n"
              "\r\n"
              "Greetings from all of us at the office.\r\n"
              "We look forward to seeing you.\r\n");
    EXPECT_EQ(accepted.office.read("WHATLTR.FLE"), "RNOTE007.LTR\r\n");
    // The last screen is left as it was.
    EXPECT_EQ(trimRight(accepted.run.line(23)), "FILE WILL BE CALLED: RNOTE007.LTR");
}

TEST(LetterCatalog, EscAtTheNameGoesOnWithTheNameAsShown) {
    Catalog catalog("<Enter><Enter><Enter>MINE.LTR<Del><Del><Del><Del><Esc>");
    EXPECT_EQ(catalog.play(), 0);
    EXPECT_EQ(catalog.office.read("MINE.LTR"), "Text of letter 1.\r\n");
    EXPECT_EQ(catalog.office.read("WHATLTR.FLE"), "MINE.LTR\r\n");
    EXPECT_FALSE(catalog.office.exists("RNOTE001.LTR"));
}

TEST(LetterCatalog, ALetterFileThatIsThereAlreadyBecomesItsBackup) {
    Catalog catalog("<Down><Enter><Enter><Enter><Enter>");
    catalog.office.write("RNOTE007.LTR", "My own letter, edited.\r\n");
    catalog.office.write("RNOTE007.BAK", "An older backup.\r\n");
    EXPECT_EQ(catalog.play(), 0);
    EXPECT_EQ(catalog.office.read("RNOTE007.BAK"), "My own letter, edited.\r\n");
    EXPECT_EQ(catalog.office.read("RNOTE007.LTR").substr(0, 34),
              "Thank you for seeing me last week.");
    EXPECT_EQ(catalog.office.read("WHATLTR.FLE"), "RNOTE007.LTR\r\n");
}

TEST(LetterCatalog, ALetterThatCannotBeWrittenIsReportedAndAnotherNameMayBeGiven) {
    // A folder of that name: nothing can be written under it.
    Catalog retry("<Enter><Enter><Enter><Enter><Enter>GOOD.LTR<Del><Del><Del><Del><Enter>");
    std::filesystem::create_directory(retry.office.path() / "RNOTE001.LTR");
    EXPECT_EQ(retry.play(), 0);
    EXPECT_EQ(retry.office.read("GOOD.LTR"), "Text of letter 1.\r\n");
    EXPECT_EQ(retry.office.read("WHATLTR.FLE"), "GOOD.LTR\r\n");
    EXPECT_TRUE(isBlank(retry.run.line(25).substr(0, 79)));

    Catalog shown("<Enter><Enter><Enter><Enter>");
    std::filesystem::create_directory(shown.office.path() / "RNOTE001.LTR");
    EXPECT_EQ(shown.play(), std::nullopt);
    EXPECT_EQ(trimRight(shown.run.line(25)),
              "THE LETTER COULD NOT BE WRITTEN UNDER THAT NAME.  ENTER=NEW NAME  ESC=QUIT");

    Catalog quit("<Enter><Enter><Enter><Enter><Esc>");
    std::filesystem::create_directory(quit.office.path() / "RNOTE001.LTR");
    EXPECT_EQ(quit.play(), 0);
    EXPECT_FALSE(quit.office.exists("WHATLTR.FLE"));
    EXPECT_TRUE(isBlank(quit.run.line(23)));
}

TEST(LetterCatalog, TheClientFilesNameIsRefusedAndAnotherNameMayBeGiven) {
    Catalog shown("<Enter><Enter><Enter>MERIDOCK.DAT<Enter>");
    shown.office.write("MERIDOCK.DAT", "The clients.");
    EXPECT_EQ(shown.play(), std::nullopt);
    EXPECT_EQ(trimRight(shown.run.line(25)),
              "THAT NAME BELONGS TO A MERIDOCK FILE.  ENTER=NEW NAME  ESC=QUIT");
    EXPECT_EQ(shown.office.read("MERIDOCK.DAT"), "The clients.");
    EXPECT_FALSE(shown.office.exists("MERIDOCK.BAK"));

    Catalog retry("<Enter><Enter><Enter>MERIDOCK.DAT<Enter><Enter>GOOD.LTR<Del><Del><Del><Del><Enter>");
    retry.office.write("MERIDOCK.DAT", "The clients.");
    EXPECT_EQ(retry.play(), 0);
    EXPECT_EQ(retry.office.read("MERIDOCK.DAT"), "The clients.");
    EXPECT_EQ(retry.office.read("GOOD.LTR"), "Text of letter 1.\r\n");
    EXPECT_EQ(retry.office.read("WHATLTR.FLE"), "GOOD.LTR\r\n");
}

TEST(LetterCatalog, WithoutTheCatalogFileOrTheLettersRecordTheAgentIsToldAndGoesBackToTheList) {
    struct Case {
        std::string_view what;
        std::optional<std::string> file;
        std::string_view problem;
    };
    const Case cases[] = {
        {"no LETTER.INF", std::nullopt,
         "The catalog file LETTER.INF is missing. Hit any key to go back."},
        {"five records only", catalogFile({}, 5),
         "Letter 007 is not in the catalog file LETTER.INF. Hit any key to go back."},
        {"slot 7 damaged",
         [] {
             std::string file = catalogFile({});
             file[7 * 1514 - 1] = 'X';
             return file;
         }(),
         "Letter 007 is not in the catalog file LETTER.INF. Hit any key to go back."},
    };
    for (const Case& c : cases) {
        Catalog shown("<Down><Enter><Enter>", false);
        if (c.file) shown.office.write("LETTER.INF", *c.file);
        EXPECT_EQ(shown.play(), std::nullopt) << c.what;
        EXPECT_EQ(trimRight(shown.run.line(23)), c.problem) << c.what;
        EXPECT_EQ(shown.run.attribute(23, 1), 0x4F) << c.what;  // bright white on red
        const std::string places = c.file ? "" : "Looked for in " + shown.office.path().string();
        EXPECT_EQ(trimRight(shown.run.line(24)), places) << c.what;
        EXPECT_TRUE(isBlank(shown.run.line(25))) << c.what << ": no installed system here";

        // Any key: the list again, the bar where it was; nothing written.
        Catalog back("<Down><Enter><Enter>x<Down>", false);
        if (c.file) back.office.write("LETTER.INF", *c.file);
        EXPECT_EQ(back.play(), std::nullopt) << c.what;
        EXPECT_EQ(text(back.run, 3, 19, 5), "LTR #") << c.what;
        EXPECT_EQ(back.letterBar(), 6) << c.what;
        EXPECT_FALSE(back.office.exists("WHATLTR.FLE")) << c.what;
    }
}

TEST(LetterCatalog, AMissingCatalogFileNamesBothPlacesItWasLookedFor) {
    Catalog catalog("<Down><Enter><Enter>", false);
    const std::filesystem::path installed = catalog.office.path() / "share";
    EXPECT_EQ(catalog.play(installed), std::nullopt);
    EXPECT_EQ(trimRight(catalog.run.line(24)), "Looked for in " + catalog.office.path().string());
    EXPECT_EQ(trimRight(catalog.run.line(25)), "and in " + installed.string());
}

TEST(LetterCatalog, TheCatalogFileOfAnInstalledSystemIsFoundWhenTheFolderHasNone) {
    OfficeFolder installed;  // becomes the current folder; the office below follows it
    installed.write("LETTER.INF", catalogFile(kLetters));
    const std::filesystem::path data = installed.path();

    Catalog catalog("<Down><Enter><Enter>", false);
    EXPECT_EQ(catalog.play(data), std::nullopt);
    EXPECT_EQ(trimRight(catalog.run.line(3)), "Thank you for seeing me last week.");

    Catalog own("<Down><Enter><Enter>", false);
    own.office.write("LETTER.INF", catalogFile({{7, {"The office's own letter."}}}));
    EXPECT_EQ(own.play(data), std::nullopt);
    EXPECT_EQ(trimRight(own.run.line(3)), "The office's own letter.");
}

TEST(LetterCatalog, IsCalledByNameAndEndsWithReturnCodeZero) {
    OfficeFolder office;
    ScriptedServices run("<Esc>");
    registerCatalog(run.programs);
    EXPECT_EQ(run.programs.callModule("RN"), 0);
    EXPECT_TRUE(isBlank(run.line(18)));
}

}  // namespace
}  // namespace meridock
