#include "io/import_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "services/base/office_file_names.h"
#include "services/base/sync_directory.h"
#include "services/base/write_all.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolder = kImportLogFolder;
constexpr std::string_view kHeading = "meridock-io import log";

struct KindName {
    ImportChange::Kind kind;
    std::string_view name;
};
constexpr KindName kKindNames[] = {
    {ImportChange::Kind::AddClient, "add-client"},
    {ImportChange::Kind::UpdateClient, "update-client"},
    {ImportChange::Kind::AddMemo, "add-memo"},
    {ImportChange::Kind::UpdateMemo, "update-memo"},
};

std::string hex(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out += char(high << 4 | low);
    }
    return out;
}

// The number of a log "IMPORTnnnn.LOG", or 0.
long logNumber(const std::string& name) {
    if (name.size() != 14 || !name.starts_with("IMPORT") || !name.ends_with(".LOG")) return 0;
    std::string digits = name.substr(6, 4);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return std::stol(digits);
}

std::vector<std::pair<long, fs::path>> logsByNumber() {
    std::vector<std::pair<long, fs::path>> logs;
    std::error_code error;
    for (fs::directory_iterator it(kFolder, error), end; !error && it != end; it.increment(error))
        if (long n = logNumber(it->path().filename().string())) logs.emplace_back(n, it->path());
    std::sort(logs.begin(), logs.end());
    return logs;
}

bool writeDurably(int fd, std::string_view bytes) { return writeAll(fd, bytes) && ::fsync(fd) == 0; }

std::optional<ImportLog> readLog(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != kHeading) return std::nullopt;
    ImportLog log;
    log.path = path;
    while (std::getline(in, line)) {
        if (line.starts_with("source: ")) {
            log.source = line.substr(8);
            continue;
        }
        if (line == "done") {
            log.done = true;
            continue;
        }
        if (line == "undone") {
            log.undone = true;
            continue;
        }
        std::istringstream words(line);
        std::string name, first, second;
        words >> name >> first >> second;
        auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                 [&](const KindName& k) { return k.name == name; });
        if (kind == std::end(kKindNames)) return std::nullopt;
        ImportChange change{kind->kind, {}, {}};
        auto a = unhex(first), b = unhex(second);
        if (change.isUpdate()) {
            if (!a || !b || second.empty()) return std::nullopt;
            change.before = *a;
            change.after = *b;
        } else {
            if (!a || first.empty() || !second.empty()) return std::nullopt;
            change.after = *a;
        }
        log.changes.push_back(std::move(change));
    }
    return log;
}

}  // namespace

std::optional<fs::path> writeImportLog(std::string_view source, const std::vector<ImportChange>& changes,
                                       std::string& error) {
    std::error_code created;
    fs::create_directories(kFolder, created);
    std::string sourceLine(source);  // one line whatever the file's name
    std::replace_if(sourceLine.begin(), sourceLine.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
    std::string text = std::string(kHeading) + "\nsource: " + sourceLine + "\n";
    for (const ImportChange& change : changes) {
        auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                 [&](const KindName& k) { return k.kind == change.kind; });
        text += std::string(kind->name) + " ";
        if (change.isUpdate()) text += hex(change.before) + " ";
        text += hex(change.after) + "\n";
    }
    auto logs = logsByNumber();
    long next = logs.empty() ? 1 : logs.back().first + 1;
    for (; next <= 9999; ++next) {
        char name[32];
        std::snprintf(name, sizeof name, "IMPORT%04ld.LOG", next);
        fs::path path = fs::path(kFolder) / name;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        bool written = writeDurably(fd, text);
        written = ::close(fd) == 0 && written && syncDirectory(kFolder);
        if (written) return path;
        fs::remove(path, created);
        break;
    }
    error = "the import log cannot be written in " + std::string(kFolder);
    return std::nullopt;
}

bool markImportLog(const fs::path& path, std::string_view mark) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = writeDurably(fd, std::string(mark) + "\n");
    return ::close(fd) == 0 && written;
}

std::optional<ImportLog> latestImportLog(std::string& error) {
    auto logs = logsByNumber();
    for (auto it = logs.rbegin(); it != logs.rend(); ++it) {
        auto log = readLog(it->second);
        if (!log) {
            error = "the import log " + it->second.string() + " cannot be read";
            return std::nullopt;
        }
        if (!log->undone) return log;
    }
    return std::nullopt;
}

}  // namespace meridock
