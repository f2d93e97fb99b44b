// A child program's output fed through the terminal emulator into the
// screen model, over a screen that has something on it.
#include "fuzz/fuzz_support.h"
#include "services/programs/pty_runner.h"
#include "services/base/settings.h"
#include "services/screen/scripted_backend.h"
#include "services/screen/screen.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Settings settings;
    ScriptedBackend backend;
    Screen screen{backend, settings};
    screen.display({12, 30}, "\xc9\xcd\xcd\xbb Under", style(colour::kYellow, colour::kBlue, true));
    feedChildOutput(screen, fuzz::asText(data, size));
    const ScreenModel& model = screen.model();
    fuzz::check(model.cursor.line >= 1 && model.cursor.line <= kScreenLines, "the cursor line");
    fuzz::check(model.cursor.column >= 1 && model.cursor.column <= kScreenColumns,
                "the cursor column");
    screen.present();
    return 0;
}
