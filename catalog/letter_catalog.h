#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "services/programs/programs.h"

namespace meridock {

class Screen;
class Settings;

// The letter catalog module "RN": a category, a letter of it, a look at its
// beginning, and the letter written out as a letter file whose name goes into
// the hand-off file. Always gives the return code 0.
class LetterCatalog : public Module {
  public:
    // The catalog file is a supplied file (services/supplied_files.h): the
    // current directory's first, then that of installedData, if given.
    explicit LetterCatalog(std::filesystem::path installedData = {});

    int run(Services& services) override;

  private:
    enum class ListEnd { BackToCategories, Finished };

    // The category menu; false when the user quits.
    bool chooseCategory(Screen& screen);
    ListEnd chooseLetter(Services& services);
    // The preview; true when the letter is accepted.
    bool previewAccepted(Screen& screen, int letter, const std::string& record);
    void nameAndWrite(Services& services, int letter, const std::string& record);
    std::optional<std::string> readLetter(int letter, const Settings& settings) const;
    // Why the letter could not be read: the catalog file missing (and where
    // it was looked for) or the letter not in it.
    void showUnreadableLetter(Screen& screen, int letter) const;

    std::filesystem::path installedData_;
    int category_ = 1;
    std::string name_ = "RNOTE000.LTR";
};

}  // namespace meridock
