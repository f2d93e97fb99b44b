// letter_inf_builder: builds the catalog file LETTER.INF from the letter
// texts in catalog/letters, and refuses when a letter does not fit.
//
//   letter_inf_builder <letters folder> <file to write>
//
// Each letter is a text file NNN.txt (001.txt to 100.txt): its first line is
// the letter's description as the catalog lists it, then one empty line, then
// the body of the letter as it is to appear, paragraphs separated by one empty
// line. In the record each paragraph after the first starts with a backslash
// line, so a letter holds at most 26 lines besides the empty ones, at most 58
// characters each, and at most 57 on the first line of a paragraph. Only
// printable ASCII is taken, and no backslash.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "catalog/catalog_tables.h"
#include "catalog/letter_record.h"
#include "services/base/fixed_text.h"

namespace {

using namespace meridock;

struct Problem {
    std::string where;
    std::string what;
};

std::string sourceName(int letter) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.txt", letter);
    return name;
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.emplace_back(trimRight(line));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The record's text lines for one letter source, or the problems found.
std::vector<std::string> textLines(int letter, const std::filesystem::path& path,
                                   std::vector<Problem>& problems) {
    const std::string name = path.filename().string();
    auto complain = [&](size_t lineNumber, std::string what) {
        problems.push_back({name + ":" + std::to_string(lineNumber), std::move(what)});
    };
    if (!std::filesystem::is_regular_file(path)) {
        problems.push_back({name, "missing"});
        return {};
    }
    const std::vector<std::string> lines = readLines(path);
    if (lines.empty() || lines[0] != description(letter))
        complain(1, "the first line must be the description \"" + std::string(description(letter)) +
                        "\"");
    if (lines.size() < 2 || !lines[1].empty())
        complain(2, "an empty line must follow the description");
    if (lines.size() < 3) {
        complain(3, "the letter has no text");
        return {};
    }

    std::vector<std::string> record;
    bool paragraphStarts = false;
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t lineNumber = i + 1;
        if (line.empty()) {
            if (paragraphStarts || i == 2)
                complain(lineNumber, "only one empty line may part paragraphs");
            paragraphStarts = true;
            continue;
        }
        for (char c : line)
            if (c < 0x20 || c > 0x7E || c == kParagraphMark) {
                complain(lineNumber, "only printable ASCII without backslashes is taken");
                break;
            }
        std::string text = paragraphStarts ? std::string(1, kParagraphMark) + line : line;
        if (text.size() > kLetterLineWidth)
            complain(lineNumber, "longer than " +
                                     std::to_string(kLetterLineWidth - (paragraphStarts ? 1 : 0)) +
                                     " characters");
        record.push_back(std::move(text));
        paragraphStarts = false;
    }
    if (record.size() > static_cast<size_t>(kLetterTextLines))
        complain(lines.size(), std::to_string(record.size()) + " lines of text, more than " +
                                   std::to_string(kLetterTextLines));
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: letter_inf_builder <letters folder> <file to write>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path output = argv[2];

    std::vector<Problem> problems;
    std::string file;
    for (int letter = 1; letter <= kLetterCount; ++letter) {
        std::vector<std::string> lines = textLines(letter, folder / sourceName(letter), problems);
        file += makeLetterRecord(letter, lines);
        file += "\r\n";
    }
    if (!problems.empty()) {
        for (const Problem& problem : problems)
            std::cerr << (folder / problem.where).string() << ": " << problem.what << "\n";
        std::cerr << "letter_inf_builder: " << problems.size() << " problem(s); " << output.string()
                  << " not written\n";
        return 1;
    }

    // Written beside the target and renamed, so a failed run never leaves half a file.
    std::filesystem::path partial = output;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (!out.flush()) {
            std::cerr << "letter_inf_builder: cannot write " << partial.string() << "\n";
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, output, error);
    if (error) {
        std::cerr << "letter_inf_builder: cannot write " << output.string() << ": "
                  << error.message() << "\n";
        return 1;
    }
    return 0;
}
