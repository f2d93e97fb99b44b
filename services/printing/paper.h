#pragma once
#include <string_view>

namespace meridock {

class Settings;

// The paper of PDF and CUPS jobs.
enum class Paper { Letter, A4 };

// PAPER in SCRNCTRL ("letter" or "a4", any case); when it is not set, or is
// neither, the system's paper size (libpaper: $PAPERSIZE, $PAPERCONF or
// /etc/papersize), and US Letter where the system names neither.
Paper paperOf(const Settings& settings);
Paper systemPaper();

// Width and height in points (1/72 inch).
struct PaperSize {
    double width, height;
};
PaperSize paperSize(Paper paper);

// "letter" or "a4" (any case); nothing for any other name.
bool paperNamed(std::string_view name, Paper& paper);

}  // namespace meridock
