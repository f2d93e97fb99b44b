#include "mendfile/server_office.h"

#include "services/base/settings.h"
#include "services/files/server_connection.h"

namespace meridock::mend {

std::optional<std::string> serverOfficeNotice(const Settings& office) {
    std::optional<std::string> server = office.get("DATABASE");
    if (!server || server->empty()) return std::nullopt;
    return "The client and memo files of this office are on the database server\n  " +
           shownConnection(*server) +
           "\nThe server looks after them and mends them with its own tools "
           "(ask whoever runs it);\nmendfile changes nothing there.";
}

}  // namespace meridock::mend
