// meridock-io beside the address books agents use, the programs themselves:
// khard lists every card an export writes (each has a UID) and the cards it
// writes back import as the clients were; abook's cards, which have no
// VERSION line, import. Skipped where the program is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "io/io_fixture.h"
#include "io/program_run.h"
#include "services/testing.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

const std::string& kProgram = testing::kMeridockIo;
const fs::path kSamples = fs::path(MERIDOCK_SOURCE_DIR) / "io" / "testdata";

using testing::slurp;
using testing::CommandRun;

// A command line in the current directory, with HOME and the configuration
// folder there, so that the address book programs read only what the test
// gives them.
CommandRun shell(const std::string& command) {
    std::string home = fs::current_path().string();
    return testing::runShellLine("export HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/.config'; " +
                                 command);
}

bool installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The clients of the samples, imported into the folder `office`; their records.
std::vector<std::string> officeFromSample(const char* sample) {
    fs::create_directories("office");
    CommandRun imported = shell("cd office && " + kProgram + " import '" + (kSamples / sample).string() + "'");
    EXPECT_EQ(imported.code, 0) << imported.out << imported.err;
    fs::current_path("office");
    std::vector<std::string> records = testing::clientRecords();
    fs::current_path("..");
    return records;
}

std::vector<std::string> recordsIn(const fs::path& folder) {
    fs::path back = fs::current_path();
    fs::current_path(folder);
    std::vector<std::string> records = testing::clientRecords();
    fs::current_path(back);
    return records;
}

// The cards of one file, one file each, as a vdir holds them.
void splitCards(const std::string& cards, const fs::path& folder) {
    fs::create_directories(folder);
    size_t count = 0;
    for (size_t begin = cards.find("BEGIN:VCARD"); begin != std::string::npos;) {
        size_t next = cards.find("BEGIN:VCARD", begin + 1);
        std::ofstream(folder / ("card" + std::to_string(++count) + ".vcf"), std::ios::binary)
            << cards.substr(begin, next == std::string::npos ? next : next - begin);
        begin = next;
    }
}

TEST(InteropTest, KhardTakesEveryCardAndWhatItWritesComesBackTheSame) {
    if (!installed("khard")) GTEST_SKIP() << "khard is not installed";
    testing::OfficeFolder folder;
    fs::create_directories(".config/khard");
    std::ofstream(".config/khard/khard.conf")
        << "[addressbooks]\n[[office]]\npath = " << (folder.path() / "book").string() << "\n"
        << "[[moved]]\npath = " << (folder.path() / "moved").string() << "\n"
        << "[general]\neditor = /bin/true\nmerge_editor = /bin/true\n";
    fs::create_directories("moved");
    std::vector<std::string> clients = officeFromSample("meridock-export-before-calc.csv");
    ASSERT_EQ(clients.size(), 7u);
    ASSERT_EQ(shell("cd office && " + kProgram + " export --format vcard --output ../all.vcf").code, 0);
    splitCards(slurp("all.vcf"), "book");

    CommandRun listed = shell("khard list --parsable -a office");
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.err.find("UID"), std::string::npos) << listed.err;
    std::vector<std::string> uids;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) uids.push_back(line.substr(0, line.find('\t')));
    ASSERT_EQ(uids.size(), 7u) << listed.out;
    // The same clients give the same UIDs in the next export.
    ASSERT_EQ(shell("cd office && " + kProgram + " export --format vcard --output ../again.vcf").code, 0);
    for (const std::string& uid : uids) EXPECT_NE(slurp("again.vcf").find("UID:" + uid + "\r\n"), std::string::npos);

    // khard writes each card anew when it copies it to another address book.
    std::string written;
    for (const std::string& uid : uids) {
        CommandRun copied = shell("khard copy -a office -A moved -u '" + uid + "'");
        EXPECT_EQ(copied.code, 0) << copied.out << copied.err;
    }
    for (const auto& entry : fs::directory_iterator("moved")) written += slurp(entry.path());
    std::ofstream("moved.vcf", std::ios::binary) << written;
    fs::create_directories("back");
    CommandRun imported = shell("cd back && " + kProgram + " import ../moved.vcf");
    EXPECT_EQ(imported.code, 0) << imported.out << imported.err;
    EXPECT_EQ(recordsIn("back"), clients);
}

TEST(InteropTest, AbooksCardsWithoutAVersionImport) {
    if (!installed("abook")) GTEST_SKIP() << "abook is not installed";
    testing::OfficeFolder folder;
    std::vector<std::string> clients = officeFromSample("meridock-export-before-calc.csv");
    ASSERT_EQ(shell("cd office && " + kProgram + " export --format vcard --output ../all.vcf").code, 0);
    // Into abook's own file and out of it again as abook writes cards.
    CommandRun converted = shell("abook --convert --informat vcard --infile all.vcf --outformat abook --outfile book");
    ASSERT_EQ(converted.code, 0) << converted.err;
    converted = shell("abook --convert --informat abook --infile book --outformat vcard --outfile abook.vcf");
    ASSERT_EQ(converted.code, 0) << converted.err;
    EXPECT_EQ(slurp("abook.vcf").find("VERSION"), std::string::npos);
    fs::create_directories("back");
    CommandRun imported = shell("cd back && " + kProgram + " import ../abook.vcf");
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_TRUE(imported.out.starts_with("note: 7 cards without a VERSION line read as vCard 3.0\n")) << imported.out;
    std::vector<std::string> back = recordsIn("back");
    ASSERT_EQ(back.size(), 7u);
    // abook keeps names, addresses, telephones and birth dates (with the
    // year, 19YY or 20YY as the export guessed it).
    for (const std::string& record : back) {
        ClientRecord client{record};
        auto same = std::find_if(clients.begin(), clients.end(), [&](const std::string& r) {
            return ClientRecord{r}.get(client::kName) == client.get(client::kName);
        });
        ASSERT_NE(same, clients.end()) << client.get(client::kName);
        ClientRecord original{*same};
        SCOPED_TRACE(std::string(client.get(client::kName)));
        for (FieldSpan field : {client::kAddress1, client::kAddress2, client::kCity, client::kState, client::kZip,
                                client::kHomePhone, client::kWorkPhone})
            EXPECT_EQ(client.get(field), original.get(field));
        if (!original.isCompany()) {
            EXPECT_EQ(client.get(client::kBirthDate), original.get(client::kBirthDate));
        }
    }
}

}  // namespace
}  // namespace meridock
