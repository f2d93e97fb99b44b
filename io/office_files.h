#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/exchange_fields.h"
#include "office/client_record.h"
#include "services/base/office_file_names.h"
#include "services/files/indexed_file.h"

namespace meridock {

// The client file "MERIDOCK.DAT" and the memo file "MERIMEMO.DAT" of the
// office whose settings are given (meridock-io's: the current directory),
// held open for update for as long as this object lives. A running meridock holds them the same way, so while it
// runs the open fails and nothing is touched.
class OfficeFiles {
public:
    enum class Missing { Create, Refuse, TakeAsEmpty };

    // The files of the office whose settings are given.
    explicit OfficeFiles(const Settings& settings);

    // Opens both files. A missing client file is created (Create), reported
    // (Refuse) or taken as an empty file that is not opened (TakeAsEmpty, for
    // a dry run). The message for the user when it fails; both files are then
    // closed and nothing was written.
    std::optional<std::string> open(Missing missing);

    // Whether the files are open (false for a folder taken as empty).
    bool isOpen() const { return clients_.isOpen(); }

    // Every client in key order, each with its memo.
    std::vector<ClientEntry> readAll();
    // The client / memo with this SORT-KEY, if there is one.
    std::optional<ClientRecord> findClient(std::string_view sortKey);
    std::optional<MemoRecord> findMemo(std::string_view sortKey);

    IndexedFile& clients() { return clients_; }
    IndexedFile& memos() { return memos_; }

private:
    const Settings& settings_;
    IndexedFile clients_;
    IndexedFile memos_;
};

// The message for a file that could not be opened.
std::string openFailure(std::string_view what, std::string_view fileName, FileStatus status);

}  // namespace meridock
