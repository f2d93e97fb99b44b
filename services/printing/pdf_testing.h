#pragma once
// What a PDF job's document holds, read back with poppler-utils. A test
// program that includes it links cairo and fontconfig.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace meridock::testing {

// Cairo and the font library keep caches for the life of the program; they
// are let go at the end so that the leak checker sees what is really lost.
class ReleaseFontCaches : public ::testing::Environment {
public:
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
inline const auto* const kReleaseFontCaches = ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

// The standard output of a shell command (its error output dropped).
inline std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

inline bool havePopplerTools() { return std::system("command -v pdftoppm pdftotext pdfinfo >/dev/null 2>&1") == 0; }

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// The words of a page with their boxes, as pdftotext reads them back:
// lines <word xMin="..." yMin="..." xMax="..." yMax="...">text</word>.
inline std::vector<Word> wordsOf(const std::string& pdf, int page) {
    std::string html = output("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                              pdf + "' -");
    std::vector<Word> words;
    for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        Word w;
        char text[256] = {};
        if (std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]",
                        &w.xMin, &w.yMin, &w.xMax, &w.yMax, text) == 5) {
            w.text = text;
            words.push_back(w);
        }
    }
    return words;
}

inline const Word* find(const std::vector<Word>& words, std::string_view text) {
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

inline std::string pageText(const std::string& pdf, int page) {
    return output("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -");
}

inline int pageCount(const std::string& pdf) {
    std::string info = output("pdfinfo '" + pdf + "'");
    size_t at = info.find("\nPages:");
    int pages = -1;
    if (at != std::string::npos) std::sscanf(info.c_str() + at, "\nPages: %d", &pages);
    return pages;
}

}  // namespace meridock::testing
