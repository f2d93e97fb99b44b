#include "editor/letter_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "services/base/office_file_names.h"
#include "services/files/backup_copy.h"
#include "services/files/file_names.h"
#include "services/base/fixed_text.h"
#include "services/files/text_file.h"

namespace meridock::qe {

namespace {
constexpr size_t kMaxBackupStem = 11;
}  // namespace

LoadResult loadLetter(std::string_view name, TextBuffer& text, const Settings& settings) {
    text.clear();
    TextFile file(settings, kRecordLength);
    if (!file.openInput(name).ok()) return LoadResult::NotOpened;
    std::string record;
    for (int count = 1;; ++count) {
        record.assign(kRecordLength, ' ');
        if (file.readNext(record).atEnd()) return LoadResult::Loaded;
        std::string_view line(record);
        LoadResult fault = LoadResult::Loaded;
        if (!isBlank(line.substr(TextBuffer::kWidth)))
            fault = LoadResult::TooWide;
        else if (count > TextBuffer::kLines)
            fault = LoadResult::TooLong;
        if (fault != LoadResult::Loaded) {
            text.clear();
            return fault;
        }
        text.setLine(count, line.substr(0, TextBuffer::kWidth));
    }
}

bool writeLetter(std::string_view name, const TextBuffer& text, const Settings& settings) {
    TextFile file(settings, kRecordLength);
    if (!file.openOutput(name).ok()) return false;
    bool written = true;
    for (int n = 1, last = text.lastNonBlankLine(); n <= last; ++n)
        written = file.write(padRight(text.line(n), kRecordLength)).ok() && written;
    return file.close().ok() && written;
}

bool fileOpens(std::string_view name, const Settings& settings) {
    TextFile file(settings, kRecordLength);
    return file.openInput(name).ok();
}

std::optional<std::string> backupNameFor(std::string_view name) {
    std::string_view stem = name.substr(0, std::min(name.find_first_of(" ."), kNameLength));
    if (stem.size() > kMaxBackupStem) return std::nullopt;
    return padRight(std::string(stem) + ".BAK", kNameLength);
}

bool makeBackup(std::string_view name, const Settings& settings) {
    std::optional<std::string> backup = backupNameFor(name);
    if (!backup) return false;
    return keepBackupCopy(name, *backup, settings);
}

}  // namespace meridock::qe
