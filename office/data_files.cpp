#include "office/data_files.h"

#include <cstdint>

#include "office/main_state.h"
#include "services/base/office_file_names.h"
#include "services/services.h"

namespace meridock {

void closeDataFiles(MainState& state) {
    state.clientFile.close();
    state.memoFile.close();
}

void openDataFiles(MainState& state) {
    state.clientFile.openUpdate();
    state.memoFile.openUpdate();
}

void callModuleWithDataFilesClosed(MainState& state, std::string_view module) {
    Programs& programs = state.services.programs;
    closeDataFiles(state);
    // The return code is a signed 16-bit number.
    state.returnCode = static_cast<int16_t>(programs.callModule(module));
    programs.releaseModule(module);
    state.textFileName = kConfigurationFileName;
    openDataFiles(state);
}

}  // namespace meridock
