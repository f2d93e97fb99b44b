#include "io/copy.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "io/import.h"
#include "office/client_record.h"
#include "services/base/office_file_names.h"
#include "services/files/file_names.h"
#include "services/files/indexed_file.h"
#include "services/files/postgres_engine.h"
#include "services/files/server_connection.h"
#include "services/files/sqlite_engine.h"

namespace meridock {
namespace {

// The server of the copy under way, for the engines of its files.
std::string copyServer;
std::unique_ptr<RecordEngine> makeServerEngine(const std::string& name, const RecordShape& shape,
                                               const Settings&) {
    return makePostgresEngine(copyServer, name, shape);
}

struct FilePair {
    std::string_view what;  // "client", "memo"
    std::string_view name;
    size_t length;
};
constexpr FilePair kFiles[] = {{"client", kClientFileName, client::kLength},
                               {"memo", kMemoFileName, memo::kLength}};

std::string many(size_t count, std::string_view what) {
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

// Every record of an open file in key order; nothing when a read fails.
std::optional<std::vector<std::string>> everyRecord(IndexedFile& file, size_t length) {
    std::vector<std::string> records;
    FileStatus started = file.start(IndexedFile::Relation::NotLess, std::string(length, '\0'));
    if (started == status::kNoRecord) return records;
    if (!started.ok()) return std::nullopt;
    std::string record;
    FileStatus read;
    while ((read = file.readNext(record)).ok()) records.push_back(record);
    if (read != status::kEndOfFile) return std::nullopt;
    return records;
}

std::string failureOf(const IndexedFile& file) {
    std::string text = "status " + file.lastStatus().text();
    if (!file.lastReason().empty()) text += ": " + file.lastReason();
    return text;
}

// One side of the copy: the folder's files or the server's tables.
struct Side {
    std::string shownAs;
    RecordEngineMaker engine;
    std::vector<std::unique_ptr<IndexedFile>> files;  // as kFiles

    std::optional<std::string> open(const Settings& settings) {
        for (const FilePair& pair : kFiles) {
            files.push_back(
                std::make_unique<IndexedFile>(std::string(pair.name), settings, pair.length, 0, 20, engine));
            if (!files.back()->openUpdate().ok())
                return "the " + std::string(pair.what) + " file " + shownAs +
                       " cannot be opened (" + failureOf(*files.back()) + ")";
        }
        return std::nullopt;
    }
};

}  // namespace

int runCopy(CopyDirection direction, const std::string& connection, const Settings& settings,
            std::ostream& out, std::ostream& err) {
    copyServer = connection;
    Side folder{"in this folder", makeSqliteEngine, {}};
    Side server{"on the server " + shownConnection(connection), makeServerEngine, {}};
    bool toServer = direction == CopyDirection::ToServer;
    std::error_code error;
    if (toServer && !std::filesystem::exists(resolveFileName(kClientFileName, settings), error)) {
        err << "meridock-io: there is no client file " << kClientFileName
            << " in this folder; nothing was copied\n";
        return kNothingDone;
    }
    Side& from = toServer ? folder : server;
    Side& to = toServer ? server : folder;
    for (Side* side : {&from, &to}) {
        if (auto failure = side->open(settings)) {
            err << "meridock-io: " << *failure << "; nothing was copied\n";
            return kNothingDone;
        }
    }

    std::vector<std::vector<std::string>> records;
    for (size_t n = 0; n < std::size(kFiles); ++n) {
        FileStatus there =
            to.files[n]->start(IndexedFile::Relation::NotLess, std::string(kFiles[n].length, '\0'));
        if (there.ok()) {
            err << "meridock-io: the " << kFiles[n].what << " file " << to.shownAs << " holds "
                << kFiles[n].what
                << "s already; a copy never writes over them, nothing was copied\n";
            return kNothingDone;
        }
        auto read = everyRecord(*from.files[n], kFiles[n].length);
        if (there != status::kNoRecord || !read) {
            IndexedFile& failed = there != status::kNoRecord ? *to.files[n] : *from.files[n];
            err << "meridock-io: the " << kFiles[n].what << " file cannot be read ("
                << failureOf(failed) << "); nothing was copied\n";
            return kNothingDone;
        }
        records.push_back(std::move(*read));
    }

    // Written in key order; on a failure, what went in comes out again.
    std::optional<std::string> failure;
    std::vector<size_t> written(std::size(kFiles), 0);
    for (size_t n = 0; n < std::size(kFiles) && !failure; ++n) {
        for (const std::string& record : records[n]) {
            if (!to.files[n]->write(record).ok()) {
                failure = "a " + std::string(kFiles[n].what) + " could not be written (" +
                          failureOf(*to.files[n]) + ")";
                break;
            }
            ++written[n];
        }
    }
    for (size_t n = 0; n < std::size(kFiles) && !failure; ++n) {
        auto copied = everyRecord(*to.files[n], kFiles[n].length);
        if (!copied || *copied != records[n])
            failure = "the " + std::string(kFiles[n].what) + " file " + to.shownAs +
                      " does not hold what was copied (" +
                      (copied ? many(copied->size(), kFiles[n].what) + " of " +
                                    std::to_string(records[n].size())
                              : failureOf(*to.files[n])) +
                      ")";
    }
    if (failure) {
        bool takenOut = true;
        for (size_t n = 0; n < std::size(kFiles); ++n)
            for (size_t r = 0; r < written[n]; ++r)
                takenOut = to.files[n]->deleteRecord(records[n][r]).ok() && takenOut;
        err << "meridock-io: " << *failure << "; "
            << (takenOut ? "what was written is taken out again, nothing was copied\n"
                         : "what was written could not all be taken out again\n");
        return kNothingDone;
    }
    out << many(records[0].size(), "client") << " and " << many(records[1].size(), "memo")
        << " copied "
        << (toServer ? "to the server " + shownConnection(connection)
                     : "from the server into this folder")
        << '\n';
    return kDone;
}

}  // namespace meridock
