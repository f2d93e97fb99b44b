#pragma once
#include "office/client_record.h"
#include "office/tag_table.h"

namespace meridock {

// Which clients the browse list and the runs over everyone visit.
enum class Selection { All, IndividualsOnly, CompaniesOnly };

// Whether a client record belongs to the selection.
inline bool inSelection(Selection s, const ClientRecord& r) {
    switch (s) {
        case Selection::All:
            return true;
        case Selection::IndividualsOnly:
            return !r.isCompany();
        case Selection::CompaniesOnly:
            return r.isCompany();
    }
    return true;
}

// What one visit of the main menu gathers on the browse list: the selection
// (F5, F7, F9) and the tagged clients. Each visit starts afresh.
struct Session {
    Selection selection = Selection::All;
    TagTable tags;

    void reset() {
        selection = Selection::All;
        tags.clear();
    }
};

}  // namespace meridock
