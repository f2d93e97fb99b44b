#pragma once
#include <array>
#include <string_view>

#include "services/base/fixed_text.h"

namespace meridock {

// The names of the files that belong to the system itself, in the office
// folder (the current directory). Every program takes them from here.
constexpr std::string_view kClientFileName = "MERIDOCK.DAT";
constexpr std::string_view kMemoFileName = "MERIMEMO.DAT";
constexpr std::string_view kConfigurationFileName = "MERIDOCK.CFG";
constexpr std::string_view kCatalogFileName = "LETTER.INF";
constexpr std::string_view kHandOffFileName = "WHATLTR.FLE";
constexpr std::string_view kControlFileName = "SCRNCTRL";
// The folder of meridock-io's import logs.
constexpr std::string_view kImportLogFolder = "IMPORTS";

// The files nothing but the system may write: a letter or an export under
// one of these names would take the place of the client file, the catalog or
// the settings.
constexpr std::array<std::string_view, 6> kSystemFileNames = {
    kClientFileName, kMemoFileName,    kConfigurationFileName,
    kCatalogFileName, kHandOffFileName, kControlFileName,
};

// Whether a plain file name (no folder; trailing spaces do not count) is one
// of the system's own files, in any case.
inline bool isSystemFileName(std::string_view name) {
    std::string upper = upperAscii(trimRight(name));
    for (std::string_view system : kSystemFileNames)
        if (upper == system) return true;
    return false;
}

}  // namespace meridock
