#include "services/files/record_engine.h"

#include "services/base/settings.h"
#include "services/files/postgres_engine.h"
#include "services/files/sqlite_engine.h"

namespace meridock {

std::unique_ptr<RecordEngine> makeRecordEngine(const std::string& name, const RecordShape& shape,
                                               const Settings& settings) {
    if (std::optional<std::string> server = officeServer(settings))
        return makePostgresEngine(*server, name, shape);
    return makeSqliteEngine(name, shape, settings);
}

std::optional<std::string> officeServer(const Settings& settings) {
    std::optional<std::string> server = settings.get("DATABASE");
    if (server && server->empty()) return std::nullopt;
    return server;
}

}  // namespace meridock
