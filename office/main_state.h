#pragma once
#include <array>
#include <string>
#include <string_view>

#include "services/base/office_file_names.h"
#include "services/files/indexed_file.h"
#include "office/client_record.h"

namespace meridock {

struct Services;

constexpr size_t kConfigLines = 14;
constexpr size_t kConfigLineLength = 80;
using ConfigLines = std::array<std::string, kConfigLines>;

// Which clients the browse list and the runs over everyone visit.
enum class Selection { All, IndividualsOnly, CompaniesOnly };

// The tag table: up to 80 entries of SORT-KEY (20) and NAME (30), used entries
// packed at the front; an entry whose SORT-KEY is blank is empty.
struct TagEntry {
    std::string sortKey = std::string(20, ' ');
    std::string name = std::string(30, ' ');
};
constexpr size_t kMaxTags = 80;

// The state the main module keeps for the whole run, shared by the features of
// the main program (start-up, menu, browse list, forms, tagging, print runs).
struct MainState {
    explicit MainState(Services& s) : services(s) {}
    MainState(const MainState&) = delete;
    MainState& operator=(const MainState&) = delete;

    Services& services;

    // Whole run
    ConfigLines config;      // 14 lines of 80 characters
    char openFilesFlag = '0';
    std::string today = "920101";  // YYMMDD
    int returnCode = 0;
    std::string letterFileName = std::string(12, ' ');
    std::string textFileName{kConfigurationFileName};
    IndexedFile clientFile{std::string(kClientFileName), client::kLength};
    IndexedFile memoFile{std::string(kMemoFileName), memo::kLength};

    // Per visit of the main menu
    bool companyEntry = false;
    bool changeMode = false;
    bool everyone = false;
    Selection selection = Selection::All;
    std::array<TagEntry, kMaxTags> tags{};
    int tagCount = 0;  // shown as two digits "00".."80"

    // The value (columns 17-41) of configuration line n (1-14).
    std::string_view configValue(size_t n) const {
        return std::string_view(config[n - 1]).substr(16, 25);
    }
};

// Whether a client record belongs to the selection.
inline bool inSelection(Selection s, const ClientRecord& r) {
    switch (s) {
        case Selection::All: return true;
        case Selection::IndividualsOnly: return !r.isCompany();
        case Selection::CompaniesOnly: return r.isCompany();
    }
    return true;
}

}  // namespace meridock
