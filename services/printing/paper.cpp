/*
 * Picks the paper from the PAPER setting or else from libpaper, and gives its size in points.
 */
#include "services/printing/paper.h"

#include <paper.h>

#include <cstdlib>
#include <string>

#include "services/base/fixed_text.h"
#include "services/base/settings.h"

namespace meridock {

bool paperNamed(std::string_view name, Paper& paper) {
    std::string upper = upperAscii(name);
    if (upper == "LETTER") {
        paper = Paper::Letter;
        return true;
    }
    if (upper == "A4") {
        paper = Paper::A4;
        return true;
    }
    return false;
}

Paper systemPaper() {
    Paper paper = Paper::Letter;
    paperinit();
    if (char* name = systempapername()) {
        // The result can be ignored: an unknown name leaves paper at Letter.
        paperNamed(name, paper);
        // libpaper hands over an allocated string, which the caller must free.
        std::free(name);
    }
    paperdone();
    return paper;
}

Paper paperOf(const Settings& settings) {
    // Left unset because it is read only after paperNamed has returned true.
    Paper paper;
    if (auto value = settings.get("PAPER"); value && paperNamed(*value, paper)) return paper;
    return systemPaper();
}

PaperSize paperSize(Paper paper) {
    // A4 is 210 x 297 mm.
    constexpr double kPointsPerMillimetre = 72 / 25.4;
    // About 595.28 x 841.89 points.
    if (paper == Paper::A4) return {210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre};
    return {8.5 * 72, 11 * 72};
}

}  // namespace meridock
