#include "io/office_files.h"

#include <filesystem>

#include "services/files/file_names.h"
#include "services/files/record_engine.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

bool exists(std::string_view name, const Settings& settings) {
    std::error_code error;
    return std::filesystem::exists(resolveFileName(name, settings), error);
}

std::string keyArea(std::string_view sortKey, size_t length) {
    std::string area = padRight(sortKey, 20);
    area.resize(length, ' ');
    return area;
}

}  // namespace

std::string openFailure(std::string_view what, std::string_view fileName, FileStatus status) {
    if (status == status::kLocked)
        return "the " + std::string(what) + " is being repaired; try again when mendfile has finished";
    if (status == status::kDamaged)
        return "the " + std::string(what) + " " + std::string(fileName) +
               " is damaged or not a meridock file (status " + status.text() + ")";
    return "the " + std::string(what) + " " + std::string(fileName) + " cannot be opened (status " +
           status.text() + ")";
}

OfficeFiles::OfficeFiles(const Settings& settings)
    : settings_(settings),
      clients_(std::string(kClientFileName), settings, client::kLength),
      memos_(std::string(kMemoFileName), settings, memo::kLength) {}

std::optional<std::string> OfficeFiles::open(Missing missing) {
    // On a server the tables are made on first use, as the folder's files are.
    if (!officeServer(settings_) && !exists(clients_.name(), settings_)) {
        if (missing == Missing::Refuse) return "there is no client file MERIDOCK.DAT in this folder";
        if (missing == Missing::TakeAsEmpty) return std::nullopt;
    }
    FileStatus opened = clients_.openUpdate();
    if (!opened.ok()) return openFailure("client file", clients_.name(), opened);
    opened = memos_.openUpdate();
    if (!opened.ok()) {
        static_cast<void>(clients_.close());  // nothing was done with it
        return openFailure("memo file", memos_.name(), opened);
    }
    return std::nullopt;
}

std::vector<ClientEntry> OfficeFiles::readAll() {
    std::vector<ClientEntry> entries;
    if (!isOpen()) return entries;
    std::vector<MemoRecord> memos;
    std::string record;
    if (memos_.start(IndexedFile::Relation::NotLess, std::string(memo::kLength, '\0')).ok())
        while (memos_.readNext(record).ok()) memos.push_back(MemoRecord{record});
    if (!clients_.start(IndexedFile::Relation::NotLess, std::string(client::kLength, '\0')).ok())
        return entries;
    // Both files are in key order: the memos are met by walking along them.
    size_t m = 0;
    while (clients_.readNext(record).ok()) {
        ClientEntry entry;
        entry.client.bytes = record;
        std::string_view key = entry.client.sortKey();
        while (m < memos.size() && memos[m].get(memo::kSortKey) < key) ++m;
        if (m < memos.size() && memos[m].get(memo::kSortKey) == key) {
            entry.memo = memos[m];
            entry.hasMemo = true;
        } else {
            entry.memo.set(memo::kSortKey, key);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<ClientRecord> OfficeFiles::findClient(std::string_view sortKey) {
    if (!isOpen()) return std::nullopt;
    std::string record = keyArea(sortKey, client::kLength);
    if (!clients_.read(record).ok()) return std::nullopt;
    return ClientRecord{record};
}

std::optional<MemoRecord> OfficeFiles::findMemo(std::string_view sortKey) {
    if (!isOpen()) return std::nullopt;
    std::string record = keyArea(sortKey, memo::kLength);
    if (!memos_.read(record).ok()) return std::nullopt;
    return MemoRecord{record};
}

}  // namespace meridock
