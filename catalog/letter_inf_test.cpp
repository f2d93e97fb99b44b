// The catalog file supplied with the system (data/LETTER.INF) and the tool
// that builds it from catalog/letters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "services/files/numbered_file.h"
#include "services/testing.h"

namespace meridock {
namespace {

// Every default, for the current directory.
const Settings kDefaults;

namespace fs = std::filesystem;

constexpr int kLetters = 100;
constexpr size_t kRecord = 1512;
constexpr size_t kSlot = kRecord + 2;
constexpr size_t kLines = 26, kWidth = 58;

const fs::path kSupplied = fs::path(MERIDOCK_SOURCE_DIR) / "data" / "LETTER.INF";
const fs::path kTexts = fs::path(MERIDOCK_SOURCE_DIR) / "catalog" / "letters";
const fs::path kBuilder = fs::path(MERIDOCK_PROGRAM_DIR) / "letter_inf_builder";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string textLine(const std::string& record, size_t k) {
    return record.substr(3 + (k - 1) * kWidth, kWidth);
}

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

TEST(SuppliedLetterFile, HasOneWellFormedSlotForEachOfTheHundredLetters) {
    const std::string file = readAll(kSupplied);
    ASSERT_EQ(file.size(), kLetters * kSlot);
    for (int n = 1; n <= kLetters; ++n) {
        const std::string slot = file.substr((n - 1) * kSlot, kSlot);
        char number[4];
        std::snprintf(number, sizeof number, "%03d", n);
        EXPECT_EQ(slot.substr(0, 3), number) << n;
        EXPECT_EQ(slot.substr(kRecord - 1), " \r\n") << n;
    }
}

TEST(SuppliedLetterFile, EveryLetterIsPlainTextThatStartsAtTheTopAndHasNoGaps) {
    const std::string file = readAll(kSupplied);
    ASSERT_EQ(file.size(), kLetters * kSlot);
    for (int n = 1; n <= kLetters; ++n) {
        const std::string record = file.substr((n - 1) * kSlot, kRecord);
        const std::string first = textLine(record, 1);
        EXPECT_FALSE(blank(first)) << "letter " << n << " is empty";
        EXPECT_NE(first[0], '\\') << n;
        EXPECT_NE(first.substr(0, 5), "Dear ") << "letter " << n << " has a salutation";
        size_t used = 0;
        for (size_t k = 1; k <= kLines; ++k) {
            const std::string line = textLine(record, k);
            for (char c : line)
                EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "letter " << n << " line " << k;
            if (!blank(line)) {
                EXPECT_EQ(used, k - 1) << "letter " << n << " has a gap before line " << k;
                used = k;
            }
            EXPECT_NE(line.substr(0, 10), "Sincerely,") << n;
        }
    }
}

TEST(SuppliedLetterFile, ReadsAsNumberedRecordsOneToOneHundred) {
    NumberedFile file(kDefaults, kRecord);
    ASSERT_TRUE(file.openInput(kSupplied.string()).ok());
    ASSERT_TRUE(file.start(1).ok());
    std::string record;
    long number = 0;
    for (long n = 1; n <= kLetters; ++n) {
        ASSERT_TRUE(file.readNext(record, number).ok()) << n;
        EXPECT_EQ(number, n);
    }
    EXPECT_EQ(file.readNext(record, number), status::kEndOfFile);
    EXPECT_EQ(file.start(kLetters + 1), status::kNoRecord);
    EXPECT_EQ(file.close(), status::kSuccess);
}

TEST(SuppliedLetterFile, IsTheFileBuiltFromTheLetterTexts) {
    const std::string built = readAll(fs::path(MERIDOCK_BINARY_DIR) / "catalog" / "LETTER.INF");
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(built == readAll(kSupplied))
        << "data/LETTER.INF is out of date: build the target update_letter_inf";
}

// Runs the builder on a copy of the letter texts changed by `change`.
int buildFrom(const std::function<void(const fs::path&)>& change, const fs::path& output) {
    testing::OfficeFolder folder;
    const fs::path texts = folder.path() / "letters";
    fs::copy(kTexts, texts);
    change(texts);
    const std::string command = "'" + kBuilder.string() + "' '" + texts.string() + "' '" +
                                output.string() + "' 2>/dev/null";
    return std::system(command.c_str());
}

void append(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

void replaceLine(const fs::path& file, size_t lineNumber, const std::string& text) {
    std::istringstream in(readAll(file));
    std::string out;
    size_t n = 0;
    for (std::string line; std::getline(in, line);) out += (++n == lineNumber ? text : line) + "\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << out;
}

TEST(LetterFileBuilder, RefusesALetterThatDoesNotFit) {
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"a line of 59 characters",
         [](const fs::path& t) { append(t / "004.txt", std::string(59, 'x') + "\n"); }},
        {"a new paragraph of 58 characters",
         [](const fs::path& t) { append(t / "004.txt", "\n" + std::string(58, 'x') + "\n"); }},
        {"27 lines",
         [](const fs::path& t) {
             for (int k = 0; k < 27; ++k) append(t / "081.txt", "More.\n");
         }},
        {"a missing letter", [](const fs::path& t) { fs::remove(t / "050.txt"); }},
        {"an empty letter",
         [](const fs::path& t) {
             std::ofstream(t / "012.txt", std::ios::trunc) << "INTRO (CENTER OF INFLUENCE)\n\n";
         }},
        {"a wrong description",
         [](const fs::path& t) { replaceLine(t / "020.txt", 1, "NEW DENTIST"); }},
        {"two empty lines", [](const fs::path& t) { append(t / "030.txt", "\n\nMore.\n"); }},
        {"a backslash", [](const fs::path& t) { append(t / "030.txt", "C:\\LETTERS\n"); }},
        {"a character that is not ASCII",
         [](const fs::path& t) { append(t / "030.txt", "Caf\xC3\xA9.\n"); }},
    };
    for (const Case& c : cases) {
        testing::OfficeFolder out;
        const fs::path output = out.path() / "LETTER.INF";
        EXPECT_NE(buildFrom(c.change, output), 0) << c.what;
        EXPECT_FALSE(fs::exists(output)) << c.what;
    }
}

TEST(LetterFileBuilder, TakesALetterThatJustFits) {
    testing::OfficeFolder out;
    const fs::path output = out.path() / "LETTER.INF";
    const auto fill = [](const fs::path& t) {
        std::string letter = "SYMPATHY\n\n" + std::string(58, 'a') + "\n";
        for (int k = 2; k <= 26; ++k)
            letter += (k == 14 ? "\n" + std::string(57, 'b') : std::string(58, 'c')) + "\n";
        std::ofstream(t / "081.txt", std::ios::trunc) << letter;
    };
    ASSERT_EQ(buildFrom(fill, output), 0);
    const std::string record = readAll(output).substr(80 * kSlot, kRecord);
    EXPECT_EQ(textLine(record, 1), std::string(58, 'a'));
    EXPECT_EQ(textLine(record, 14), "\\" + std::string(57, 'b'));
    EXPECT_EQ(textLine(record, 26), std::string(58, 'c'));
}

}  // namespace
}  // namespace meridock
