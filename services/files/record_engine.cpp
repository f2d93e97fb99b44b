#include "services/files/record_engine.h"

#include "services/files/sqlite_engine.h"

namespace meridock {

std::unique_ptr<RecordEngine> makeRecordEngine(const std::string& name, const RecordShape& shape) {
    return makeSqliteEngine(name, shape);
}

}  // namespace meridock
