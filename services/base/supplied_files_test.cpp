#include "services/base/supplied_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/testing.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;
using testing::OfficeFolder;

TEST(SuppliedFiles, TheOfficesOwnCopyComesFirstThenTheInstalledOne) {
    struct Case {
        const char* what;
        std::vector<std::string> inOffice;    // files in the current directory
        std::vector<std::string> inData;      // files in the data directory
        std::optional<std::string> expected;  // "office/NAME" or "data/NAME"
    };
    const Case cases[] = {
        {"only the office", {"LETTER.INF"}, {}, "office/LETTER.INF"},
        {"only the data directory", {}, {"LETTER.INF"}, "data/LETTER.INF"},
        {"both: the office's", {"LETTER.INF"}, {"LETTER.INF"}, "office/LETTER.INF"},
        {"the office's in another case", {"letter.inf"}, {"LETTER.INF"}, "office/letter.inf"},
        {"the data directory's in another case", {}, {"Letter.Inf"}, "data/Letter.Inf"},
        {"the exact name before other cases",
         {"LETTER.INF", "letter.inf"},
         {},
         "office/LETTER.INF"},
        {"else the first in name order", {"letter.INF", "Letter.inf"}, {}, "office/Letter.inf"},
        {"neither", {"OTHER.INF"}, {"LETTER.IN"}, std::nullopt},
    };
    for (const Case& c : cases) {
        OfficeFolder data;
        for (const std::string& name : c.inData) data.write(name, "data");
        OfficeFolder office;
        for (const std::string& name : c.inOffice) office.write(name, "office");

        auto found = findSuppliedFile("LETTER.INF", data.path());
        if (!c.expected) {
            EXPECT_EQ(found, std::nullopt) << c.what;
            continue;
        }
        ASSERT_TRUE(found) << c.what;
        const std::string where = c.expected->substr(0, c.expected->find('/'));
        const std::string name = c.expected->substr(c.expected->find('/') + 1);
        EXPECT_EQ(found->filename(), name) << c.what;
        EXPECT_TRUE(fs::equivalent(found->parent_path().empty() ? "." : found->parent_path(),
                                   where == "office" ? office.path() : data.path()))
            << c.what;
    }
}

TEST(SuppliedFiles, ADirectoryOfTheNameIsNotTheFile) {
    OfficeFolder data;
    data.write("A-READ.1ST", "installed");
    OfficeFolder office;
    fs::create_directory(office.path() / "a-read.1st");
    auto found = findSuppliedFile("A-READ.1ST", data.path());
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, data.path() / "A-READ.1ST");
}

TEST(SuppliedFiles, WithoutADataDirectoryOnlyTheOfficeCounts) {
    OfficeFolder office;
    EXPECT_EQ(findSuppliedFile("tintlist.cfg", {}), std::nullopt);
    office.write("TINTLIST.CFG", "");
    EXPECT_EQ(findSuppliedFile("tintlist.cfg", {}), fs::path(".") / "TINTLIST.CFG");
}

TEST(SuppliedFiles, TheNameToOpenIsThePathFoundOrTheNameItself) {
    OfficeFolder data;
    data.write("LETTER.INF", "installed");
    OfficeFolder office;
    EXPECT_EQ(suppliedFileName("LETTER.INF", data.path()), (data.path() / "LETTER.INF").string());
    EXPECT_EQ(suppliedFileName("A-READ.1ST", data.path()), "A-READ.1ST");
    office.write("letter.inf", "own");
    EXPECT_EQ(suppliedFileName("LETTER.INF", data.path()), "./letter.inf");
}

}  // namespace
}  // namespace meridock
