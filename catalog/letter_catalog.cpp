#include "catalog/letter_catalog.h"

#include <cstdio>
#include <memory>
#include <system_error>

#include "catalog/catalog_module.h"
#include "catalog/catalog_screens.h"
#include "catalog/catalog_tables.h"
#include "catalog/letter_record.h"
#include "catalog/letter_saving.h"
#include "office/hand_off.h"
#include "services/base/office_file_names.h"
#include "services/base/supplied_files.h"
#include "services/files/numbered_file.h"
#include "services/screen/key_wait.h"
#include "services/services.h"

namespace meridock {

namespace {

constexpr std::string_view kInitialName = "RNOTE000.LTR";
constexpr size_t kNameLength = 12;

bool isUp(PcKey key) { return key == key::extended(key::kUp); }
bool isEsc(PcKey key) { return key == key::plain(key::kEsc); }
bool isEnter(PcKey key) { return key == key::plain(key::kEnter); }

// The next line of a bar that wraps round between first and last.
int moveBar(int line, bool up, int first, int last) {
    if (up) return line == first ? last : line - 1;
    return line == last ? first : line + 1;
}

std::string letterFileName(int letter) {
    char name[16];
    std::snprintf(name, sizeof name, "RNOTE%03d.LTR", letter % 1000);
    return name;
}

}  // namespace

LetterCatalog::LetterCatalog(std::filesystem::path installedData)
    : installedData_(std::move(installedData)) {}

int LetterCatalog::run(Services& services) {
    Screen& screen = services.screen;
    removeHandOff(services.settings);
    name_ = kInitialName;
    while (chooseCategory(screen))
        if (chooseLetter(services) == ListEnd::Finished) return 0;
    screen.clearScreen();
    return 0;
}

bool LetterCatalog::chooseCategory(Screen& screen) {
    showCategoryMenu(screen);
    for (;;) {
        setCategoryBar(screen, category_, true);
        parkCursor(screen);
        PcKey key = screen.readPcKey();
        if (isEsc(key)) return false;
        if (isEnter(key)) return true;
        setCategoryBar(screen, category_, false);
        category_ = moveBar(category_, isUp(key), 1, kCategoryCount);
    }
}

LetterCatalog::ListEnd LetterCatalog::chooseLetter(Services& services) {
    Screen& screen = services.screen;
    const Category& category = kCategories[category_ - 1];
    const int last = lastListLine(category);
    int bar = kFirstListLine;
    showLetterList(screen, category);
    for (;;) {
        setLetterBar(screen, bar, true);
        parkCursor(screen);
        PcKey key = screen.readPcKey();
        if (isEsc(key)) {
            screen.clearScreen();
            return ListEnd::BackToCategories;
        }
        if (isEnter(key)) {
            int letter = category.firstLetter + (bar - kFirstListLine);
            std::optional<std::string> record = readLetter(letter, services.settings);
            if (!record) {
                // Said and waited for: the list alone would look as if ENTER did nothing.
                showUnreadableLetter(screen, letter);
                readParkedKey(screen);
                showLetterList(screen, category);
                continue;
            }
            if (previewAccepted(screen, letter, *record)) {
                nameAndWrite(services, letter, *record);
                return ListEnd::Finished;
            }
            showLetterList(screen, category);
            continue;
        }
        setLetterBar(screen, bar, false);
        bar = moveBar(bar, isUp(key), kFirstListLine, last);
    }
}

bool LetterCatalog::previewAccepted(Screen& screen, int letter, const std::string& record) {
    showPreview(screen, letter, record);
    return !waitForEndingKey(screen).isEsc();
}

void LetterCatalog::nameAndWrite(Services& services, int letter, const std::string& record) {
    Screen& screen = services.screen;
    name_ = letterFileName(letter);
    const std::vector<std::string> lines = letterFileLines(record);
    for (;;) {
        showNamingPrompt(screen, name_);
        // The ending key does not matter: ESC, too, goes on with the name shown.
        screen.accept(Position{kNameLine, kNameColumn}, name_,
                      brightStyle(colour::kYellow, colour::kRed));
        SaveResult result = saveLetter(name_, lines, services.settings);
        if (result == SaveResult::Written) {
            // The letter is saved; without the hand-off (removed at the
            // start) the editor is just not told of it.
            static_cast<void>(writeHandOff(name_, services.settings));
            return;
        }
        // Nothing was written and nothing was lost: the user picks another
        // name or leaves the catalog.
        showSaveProblem(screen, result);
        if (waitForEndingKey(screen).isEsc()) {
            screen.clearScreen();
            return;
        }
        clearSaveProblem(screen);
    }
}

void LetterCatalog::showUnreadableLetter(Screen& screen, int letter) const {
    if (!findSuppliedFile(kCatalogFileName, installedData_)) {
        std::error_code unknown;
        std::vector<std::string> places{std::filesystem::current_path(unknown).string()};
        if (!installedData_.empty()) places.push_back(installedData_.string());
        showCatalogProblem(screen, "The catalog file LETTER.INF is missing.", places);
        return;
    }
    char problem[64];
    std::snprintf(problem, sizeof problem, "Letter %03d is not in the catalog file LETTER.INF.",
                  letter % 1000);
    showCatalogProblem(screen, problem, {});
}

std::optional<std::string> LetterCatalog::readLetter(int letter, const Settings& settings) const {
    NumberedFile file(settings, kLetterRecordLength);
    if (!file.openInput(suppliedFileName(kCatalogFileName, installedData_)).ok())
        return std::nullopt;
    std::string record;
    long number = 0;
    const bool found = file.start(letter).ok() && file.readNext(record, number).ok();
    if (!found) return std::nullopt;
    return record;
}

void registerCatalog(Programs& programs) {
    programs.registerModule(
        "RN", [] { return std::make_unique<LetterCatalog>(installedDataDirectory()); });
}

}  // namespace meridock
