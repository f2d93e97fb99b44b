// tintlist: lists the files and subdirectories that match a pattern in four
// coloured columns, and leaves the listing on the terminal.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "lister/colour_config.h"
#include "lister/listing.h"
#include "lister/listing_screen.h"
#include "lister/search_pattern.h"
#include "lister/terminal.h"
#include "lister/text_screen.h"
#include "services/base/cp437.h"
#include "services/base/office_permissions.h"
#include "services/files/file_names.h"
#include "services/base/settings.h"
#include "services/base/supplied_files.h"

using namespace meridock;

namespace {

// The Linux console shows bright foregrounds only as bold.
TextScreen::Palette paletteOfTerminal() {
    const char* term = std::getenv("TERM");
    return term && std::string_view(term).starts_with("linux") ? TextScreen::Palette::Eight
                                                               : TextScreen::Palette::Sixteen;
}

}  // namespace

int main(int argc, char** argv) {
    shareNewFilesWithTheGroupOnly();
    std::optional<std::string> argument;
    if (argc > 1) argument = utf8ToCp437(argv[1]);
    const SearchPattern pattern = searchPattern(argument);

    const Settings settings = Settings::load(".");
    const std::filesystem::path directory = pattern.directory.empty()
                                                ? std::filesystem::path(".")
                                                : resolveFileName(pattern.directory, settings);
    const Listing listing = makeListing(findEntries(directory, pattern.names));
    // The colours are a supplied file: the folder's own, else the installed ones.
    const auto colourFile = findSuppliedFile("tintlist.cfg");
    const ColourConfig colours =
        colourFile ? loadColourConfig(colourFile->parent_path()) : ColourConfig{};
    const ListingHeader header{
        pattern.text,
        freeSpace(pattern.drive ? settings.driveDirectory(pattern.drive)
                                : std::filesystem::path(".")),
    };

    Terminal terminal;
    TextScreen screen(paletteOfTerminal());
    auto waitForKey = [&] {
        Terminal::write(screen.takeOutput());
        terminal.waitForKey();
    };
    const Position end = drawListing(screen, listing, colours, header, waitForKey);
    screen.finish(end.line, end.column);
    Terminal::write(screen.takeOutput());
    return 0;
}
