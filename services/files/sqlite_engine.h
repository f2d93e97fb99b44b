#pragma once
#include <memory>
#include <string>

#include "services/files/record_engine.h"

namespace meridock {

// An indexed file kept as one SQLite database under the file's name in the
// office folder (one table of key and record).
std::unique_ptr<RecordEngine> makeSqliteEngine(const std::string& name, const RecordShape& shape,
                                               const Settings& settings);

}  // namespace meridock
