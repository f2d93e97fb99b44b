#include "services/files/record_engine.h"

#include "services/base/settings.h"
#include "services/files/postgres_engine.h"
#include "services/files/sqlite_engine.h"

namespace meridock {

std::unique_ptr<RecordEngine> makeRecordEngine(const std::string& name, const RecordShape& shape) {
    if (std::optional<std::string> server = officeServer())
        return makePostgresEngine(*server, name, shape);
    return makeSqliteEngine(name, shape);
}

std::optional<std::string> officeServer() {
    std::optional<std::string> server = currentSettings().get("DATABASE");
    if (server && server->empty()) return std::nullopt;
    return server;
}

}  // namespace meridock
