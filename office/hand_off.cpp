#include "office/hand_off.h"

#include "services/base/fixed_text.h"
#include "services/base/office_file_names.h"
#include "services/files/text_file.h"

namespace meridock {

namespace {
constexpr size_t kLineLength = 80;
constexpr size_t kNameLength = 12;
}  // namespace

bool writeHandOff(std::string_view letterFileName, const Settings& settings) {
    TextFile file(settings, kLineLength);
    bool written = file.openOutput(kHandOffFileName).ok();
    written = written && file.write(padRight(letterFileName, kLineLength)).ok();
    written = written && file.close().ok();
    if (!written) removeHandOff(settings);
    return written;
}

void removeHandOff(const Settings& settings) {
    // "35": there was none. Any other failure leaves one that the next
    // writeHandOff replaces.
    static_cast<void>(TextFile::deleteFile(kHandOffFileName, settings));
}

std::optional<std::string> takeHandOff(const Settings& settings) {
    TextFile file(settings, kLineLength);
    if (!file.openInput(kHandOffFileName).ok()) return std::nullopt;
    std::string record;
    if (!file.readNext(record).ok()) return std::nullopt;
    removeHandOff(settings);
    return record.substr(0, kNameLength);
}

}  // namespace meridock
