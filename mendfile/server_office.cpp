#include "mendfile/server_office.h"

#include "services/base/settings.h"
#include "services/files/server_connection.h"

namespace meridock::mend {

std::optional<std::string> serverOfficeNotice(const std::filesystem::path& folder) {
    std::optional<std::string> server = Settings::load(folder).get("DATABASE");
    if (!server || server->empty()) return std::nullopt;
    return "The client and memo files of this office are on the database server\n  " +
           shownConnection(*server) +
           "\nThe server looks after them and mends them with its own tools "
           "(ask whoever runs it);\nmendfile changes nothing there.";
}

}  // namespace meridock::mend
