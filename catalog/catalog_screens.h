#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_tables.h"
#include "catalog/letter_saving.h"

namespace meridock {

class Screen;

// The catalog's screens. Each show* call draws a whole screen (or, for the
// naming prompt and the save problem, its bottom lines) from fixed tables.

// The category menu box; category n sits on line 7 + n.
void showCategoryMenu(Screen& screen);
void setCategoryBar(Screen& screen, int category, bool on);
constexpr int categoryLine(int category) { return 7 + category; }

// The letters of a category, one a line from line 5.
constexpr int kFirstListLine = 5;
constexpr int lastListLine(const Category& category) {
    return kFirstListLine + category.letterCount() - 1;
}
void showLetterList(Screen& screen, const Category& category);
void setLetterBar(Screen& screen, int line, bool on);

// The description and the beginning of the letter, screen lines 3-18 (19 when
// a paragraph starts on line 18), and the accept-or-not lines.
void showPreview(Screen& screen, int letter, std::string_view record);

// Lines 23 and 24: the name the letter file will get.
void showNamingPrompt(Screen& screen, std::string_view name);
constexpr int kNameLine = 23, kNameColumn = 22;

// Line 25: why the letter was not written, and the choices.
void showSaveProblem(Screen& screen, SaveResult result);
void clearSaveProblem(Screen& screen);

// Lines 23-25: why the letter cannot be shown, the places the catalog file
// was looked for (UTF-8 paths) when it is missing.
void showCatalogProblem(Screen& screen, std::string_view problem,
                        const std::vector<std::string>& places);

// The cursor waits, invisible, at line 25, column 80.
void parkCursor(Screen& screen);

}  // namespace meridock
