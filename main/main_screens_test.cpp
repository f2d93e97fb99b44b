#include "main/main_screens.h"

#include <gtest/gtest.h>

#include "services/testing.h"

namespace meridock {
namespace {

using testing::ScriptedServices;

constexpr uint8_t kKeyAttribute = 0x4F;  // bright white on red

// Where the text stands on the screen in the key colours, if anywhere.
bool shownAsKey(const ScriptedServices& s, std::string_view text) {
    for (int line = 1; line <= 25; ++line) {
        const std::string characters = s.line(line);
        for (size_t at = characters.find(text); at != std::string::npos;
             at = characters.find(text, at + 1)) {
            bool allKey = true;
            for (size_t i = 0; i < text.size(); ++i)
                allKey = allKey && s.attribute(line, static_cast<int>(at + i) + 1) == kKeyAttribute;
            if (allKey) return true;
        }
    }
    return false;
}

TEST(MainMenuPicture, NamesEveryMenuKey) {
    ScriptedServices s;
    registerMainScreens(s.programs);
    s.programs.setCommandLine("OPENING");
    s.programs.runCommandLine();
    for (const char* key : {"S", "W", "X", "A", "I", "C", "R", "ALT+F10"})
        EXPECT_TRUE(shownAsKey(s, key)) << key << "\n" << s.dump();
    EXPECT_NE(s.line(3).find("M  E  R  I  D  O  C  K"), std::string::npos);
    EXPECT_EQ(s.attribute(2, 2), 0x1B);   // the frame: bright cyan on blue
    EXPECT_EQ(s.attribute(9, 12), 0x1F);  // the texts: bright white on blue
    EXPECT_EQ(s.backend.keysLeft(), 0u);
}

}  // namespace
}  // namespace meridock
