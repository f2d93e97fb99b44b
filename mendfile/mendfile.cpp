// mendfile: checks the client and memo files of the office folder (the
// current directory, or the folder named) and mends them.
#include <cstdio>
#include <filesystem>

#include "mendfile/mend.h"
#include "mendfile/server_office.h"
#include "services/base/settings.h"
#include "services/base/office_permissions.h"

int main(int argc, char** argv) {
    using namespace meridock::mend;
    meridock::shareNewFilesWithTheGroupOnly();
    if (argc > 2) {
        std::fprintf(stderr, "Usage: mendfile [office folder]\n");
        return 2;
    }
    std::filesystem::path folder = argc == 2 ? argv[1] : ".";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "mendfile: %s is not a folder\n", folder.c_str());
        return 2;
    }
    const meridock::Settings office = meridock::Settings::load(folder);
    if (std::optional<std::string> notice = serverOfficeNotice(office)) {
        std::printf("%s\n", notice->c_str());
        return 0;
    }
    int exitCode = 0;
    std::vector<IndexedFileShape> shapes = officeFiles();
    std::vector<MendResult> results = mendOffice(office);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const MendResult& result = results[i];
        std::printf("%s\n", result.text(shapes[i].name).c_str());
        for (const std::string& line : result.refiled) std::printf("  %s\n", line.c_str());
        if (result.outcome == MendResult::Outcome::InUse || result.outcome == MendResult::Outcome::Failed ||
            result.outcome == MendResult::Outcome::NotChecked)
            exitCode = 1;
    }
    return exitCode;
}
