/*
 * Keeps the log of an import as plain text: a heading, a source line, then notes and changes, and
 * at last an end line saying how the import came out. The writer creates the log under an
 * exclusive lock, which its open descriptor holds, and syncs each batch to disk before it reports
 * success. Going the other way, importLogs lists the logs with the end each one has reached, and
 * ImportLogReader steps through the changes of one of them. A last line without its newline counts
 * as never written, both when reading and before an end line is added.
 */
#include "io/import_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "office/client_record.h"
#include "services/base/office_file_names.h"
#include "services/base/sync_directory.h"
#include "services/base/write_all.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolder = kImportLogFolder;
constexpr std::string_view kHeading = "meridock-io import log";

struct KindName {
    LoggedChange::Kind kind;
    std::string_view name;
    size_t length;  // of the key or record on the line
};
// Looked up by kind when writing and by name when reading. An addition logs a 20-byte key, an
// update the whole earlier record. A name must hold no space, because parseChange takes the first
// space as its end.
constexpr KindName kKindNames[] = {
    {LoggedChange::Kind::AddClient, "+client", 20},
    {LoggedChange::Kind::UpdateClient, "=client", client::kLength},
    {LoggedChange::Kind::AddMemo, "+memo", 20},
    {LoggedChange::Kind::UpdateMemo, "=memo", memo::kLength},
};

struct EndName {
    ImportEnd end;
    std::string_view line;
};
// readInfo looks for these in the last 32 bytes of a log, so each line with the newlines around it
// must fit in there.
constexpr EndName kEndNames[] = {
    {ImportEnd::Done, "done"},
    {ImportEnd::TakenBack, "taken back"},
    {ImportEnd::Undone, "undone"},
};

constexpr char kDigits[] = "0123456789ABCDEF";

// Only upper-case hex digits count, as kDigits writes them; anything else gives -1.
int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

constexpr std::string_view kNote = "#note ";
constexpr std::string_view kFileNote = "file";

// Bytes as the log writes them: "%", control bytes and bytes from 127 up as
// %XX, so that a line is one line of plain text whatever it holds.
void appendEscaped(std::string& out, std::string_view bytes) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and index outside kDigits. Byte
    // 0xE9 comes out as %E9 and a "%" as %25.
    for (unsigned char b : bytes) {
        if (b == '%' || b < 0x20 || b >= 0x7F) {
            out += '%';
            out += kDigits[b >> 4];
            out += kDigits[b & 0xF];
        } else {
            out += char(b);
        }
    }
}

// A record's bytes with their trailing spaces left off (the reader puts them back).
void appendRecord(std::string& out, std::string_view bytes) {
    // A record of nothing but spaces has no last other byte and is written as empty text.
    size_t length = bytes.find_last_not_of(' ');
    appendEscaped(out, bytes.substr(0, length == std::string_view::npos ? 0 : length + 1));
}

void appendNote(std::string& out, std::string_view where, std::string_view text) {
    out += kNote;
    out += where;
    out += ' ';
    appendEscaped(out, text);
    out += '\n';
}

// The bytes back, filled with spaces to their length.
std::optional<std::string> unescaped(std::string_view text, size_t length) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: "%41" passes with 2 < 3, while "%4" is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = digit(text[i + 1]), low = digit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += char(high << 4 | low);
        i += 2;
    }
    // More bytes than the field holds means a damaged line, so it is refused rather than cut.
    if (out.size() > length) return std::nullopt;
    out.resize(length, ' ');
    return out;
}

// Filled from the right, with leading zeros kept: parseChange finds the fields after the sum by
// their fixed distance.
std::string sumText(uint64_t sum) {
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, sum >>= 4) text[size_t(i)] = kDigits[sum & 0xF];
    return text;
}

std::optional<uint64_t> sumOf(std::string_view text) {
    // Exactly 16 digits fill the 64 bits, so the shifts below lose nothing.
    if (text.size() != 16) return std::nullopt;
    uint64_t sum = 0;
    for (char c : text) {
        int d = digit(c);
        if (d < 0) return std::nullopt;
        sum = sum << 4 | uint64_t(d);
    }
    return sum;
}

std::optional<LoggedChange> parseChange(std::string_view line) {
    size_t first = line.find(' ');
    // A line is name, space, 16 digits, space, bytes. For "+memo" the first space is at 5, the sum
    // at 6 to 21, the second space at 22 and the bytes from 23. The bytes may be empty, as for a
    // key of only spaces.
    if (first == std::string_view::npos || line.size() < first + 18 || line[first + 17] != ' ')
        return std::nullopt;
    auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                             [&](const KindName& k) { return k.name == line.substr(0, first); });
    auto sum = sumOf(line.substr(first + 1, 16));
    if (kind == std::end(kKindNames) || !sum) return std::nullopt;
    auto bytes = unescaped(line.substr(first + 18), kind->length);
    if (!bytes) return std::nullopt;
    LoggedChange change{kind->kind, {}, {}, *sum};
    if (change.isUpdate()) {
        // The key is the first 20 bytes of the record; it is copied out before the record is moved
        // away.
        change.key = bytes->substr(0, 20);
        change.before = std::move(*bytes);
    } else {
        change.key = std::move(*bytes);
    }
    return change;
}

// Whether a line is a note as the writer writes them: "#note ", a line
// number or "file", a space and escaped text.
bool isNote(std::string_view line) {
    if (!line.starts_with(kNote)) return false;
    line.remove_prefix(kNote.size());
    size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) return false;
    std::string_view where = line.substr(0, space);
    bool lineNumber = where.size() <= 9 && where[0] != '0' &&
                      std::all_of(where.begin(), where.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::string_view text = line.substr(space + 1);
    // Unescaping never lengthens text, so with its own size as the limit only a malformed escape
    // can fail here.
    return (lineNumber || where == kFileNote) && unescaped(text, text.size()).has_value();
}

// The number of a log "IMPORTnnnn.LOG", or 0.
long logNumber(const std::string& name) {
    // 6 letters, 4 digits and 4 for the ending make 14. IMPORT0042.LOG gives 42; IMPORT0000.LOG
    // gives 0 and so is passed over like a foreign file.
    if (name.size() != 14 || !name.starts_with("IMPORT") || !name.ends_with(".LOG")) return 0;
    std::string digits = name.substr(6, 4);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return std::stol(digits);
}

// Sorted by number, the newest log last, which create relies on for the next number. A missing
// folder gives an empty list.
std::vector<std::pair<long, fs::path>> logsByNumber() {
    std::vector<std::pair<long, fs::path>> logs;
    std::error_code error;
    for (fs::directory_iterator it(kFolder, error), end; !error && it != end; it.increment(error))
        if (long n = logNumber(it->path().filename().string())) logs.emplace_back(n, it->path());
    std::sort(logs.begin(), logs.end());
    return logs;
}

bool writeDurably(int fd, std::string_view bytes) { return writeAll(fd, bytes) && ::fsync(fd) == 0; }

// A change line cut short by a program that was stopped while writing it
// belongs to a batch that was never made: it goes before the end is added.
bool dropCutLine(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    off_t size = info.st_size;
    char c = 0;
    // Steps back until the byte before `keep` is a newline. A log ending in "\n=cli" loses its
    // last 4 bytes, one ending in a newline loses none, and one without any newline becomes empty.
    off_t keep = size;
    while (keep > 0 && ::pread(fd, &c, 1, keep - 1) == 1 && c != '\n') --keep;
    return keep == size || ::ftruncate(fd, keep) == 0;
}

// The end line, after `before` (lines of the log's own writing).
bool writeEnd(int fd, ImportEnd how, std::string before = {}) {
    auto name = std::find_if(std::begin(kEndNames), std::end(kEndNames), [&](const EndName& e) { return e.end == how; });
    if (name == std::end(kEndNames) || !dropCutLine(fd)) return false;
    std::string text = std::move(before);
    text += name->line;
    text += '\n';
    // A log cut off before its heading was whole gets it, so that it reads.
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    // The heading and its newline take 23 bytes; a heading cut short has no newline, so
    // dropCutLine has already emptied the file by now.
    if (size_t(info.st_size) < kHeading.size() + 1) {
        if (::ftruncate(fd, 0) != 0) return false;
        text = std::string(kHeading) + "\n" + text;
    }
    ::lseek(fd, 0, SEEK_END);
    // The seek matters for endImportLog, whose descriptor starts at offset 0: without it the end
    // would overwrite the heading.
    return writeDurably(fd, text);
}

// The heading, the source and the end of a log, read from its first lines
// and its last one.
std::optional<ImportLogInfo> readInfo(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // A source line that does not end within these 4096 bytes is not taken, and the source stays
    // unset.
    std::string head(4096, '\0');
    ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    struct stat info {};
    bool ok = got >= 0 && ::fstat(fd, &info) == 0;
    std::string tail(32, '\0');
    off_t from = std::max<off_t>(0, info.st_size - off_t(tail.size()));
    ssize_t tailGot = ok ? ::pread(fd, tail.data(), tail.size(), from) : -1;
    ::close(fd);
    if (!ok || tailGot < 0) return std::nullopt;
    head.resize(size_t(got));
    tail.resize(size_t(tailGot));
    // A log whose first line is only the beginning of the heading, or which is empty, is still
    // returned, with no source and no end. Null is for a file that cannot be read or that starts
    // with something else.
    ImportLogInfo log;
    log.path = path;
    // A log cut off before its heading was whole changed nothing.
    if (head.size() < kHeading.size() + 1 || !head.starts_with(std::string(kHeading) + "\n"))
        return std::string(kHeading).starts_with(head.substr(0, head.find('\n'))) ? std::optional(log) : std::nullopt;
    size_t sourceAt = kHeading.size() + 1;
    size_t sourceEnd = head.find('\n', sourceAt);
    if (sourceEnd != std::string::npos && head.compare(sourceAt, 8, "source: ") == 0)
        log.source = head.substr(sourceAt + 8, sourceEnd - sourceAt - 8);
    // Without a final newline the last line was cut short, so no end is set.
    if (tail.ends_with('\n')) {
        tail.pop_back();
        // When the last line is longer than the tail, no newline is found and the whole piece is
        // compared; at 31 bytes it matches no end line.
        std::string last = tail.substr(tail.rfind('\n') == std::string::npos ? 0 : tail.rfind('\n') + 1);
        for (const EndName& e : kEndNames)
            if (last == e.line) log.end = e.end;
    }
    return log;
}

}  // namespace

// The 64-bit FNV-1a hash: each byte is mixed in by xor before the multiplication, which wraps
// around. Logs store sums as text, so a different calculation would no longer agree with sums
// already on disk.
uint64_t recordSum(std::string_view record) {
    uint64_t sum = 0xcbf29ce484222325ull;
    for (unsigned char b : record) {
        sum ^= b;
        sum *= 0x100000001b3ull;
    }
    return sum;
}

// Closing also gives up the lock taken in create, after which HeldImportLog can take it.
ImportLogWriter::~ImportLogWriter() {
    if (fd_ >= 0) ::close(fd_);
}

bool ImportLogWriter::create(std::string_view source, std::string& error) {
    std::error_code created;
    // A failure here is not looked at, since opening the log below then fails too.
    fs::create_directories(kFolder, created);
    std::string sourceLine(source);  // one line whatever the file's name
    std::replace_if(sourceLine.begin(), sourceLine.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
    std::string text = std::string(kHeading) + "\nsource: " + sourceLine + "\n";
    auto logs = logsByNumber();
    long next = logs.empty() ? 1 : logs.back().first + 1;
    for (; next <= 9999; ++next) {
        char name[32];
        std::snprintf(name, sizeof name, "IMPORT%04ld.LOG", next);
        fs::path path = fs::path(kFolder) / name;
        // O_EXCL makes the file new or fails, so two programs starting together cannot share a
        // log: the later one gets EEXIST and tries the next number. After 9999 the loop runs out
        // and the error is reported.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        // Locked before the text goes in. The folder is synced as well, as otherwise the new
        // file's name could be lost in a crash even though its contents were synced.
        bool written = ::flock(fd, LOCK_EX) == 0 && writeDurably(fd, text) && syncDirectory(kFolder);
        if (written) {
            // Set only on success, so the destructor never closes a descriptor that was already
            // closed below.
            path_ = path;
            fd_ = fd;
            return true;
        }
        ::close(fd);
        fs::remove(path, created);
        break;
    }
    error = "the import log cannot be written in " + std::string(kFolder);
    return false;
}

bool ImportLogWriter::append(const std::vector<LoggedChange>& changes, const std::vector<LoggedNote>& notes) {
    // The whole batch is gathered first, so that one write and one sync cover it. After a false
    // return, part of it may be in the file.
    std::string text;
    for (const LoggedNote& note : notes) appendNote(text, std::to_string(note.line), note.text);
    for (const LoggedChange& change : changes) {
        auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                 [&](const KindName& k) { return k.kind == change.kind; });
        text += kind->name;
        text += ' ';
        text += sumText(change.written);
        text += ' ';
        appendRecord(text, change.isUpdate() ? change.before : change.key);
        text += '\n';
    }
    return writeDurably(fd_, text);
}

bool ImportLogWriter::end(ImportEnd how, const std::vector<std::string>& fileNotes) {
    std::string notes;
    // The notes go in ahead of the end line, which has to stay last for readInfo to find it.
    for (const std::string& note : fileNotes) appendNote(notes, kFileNote, note);
    return writeEnd(fd_, how, std::move(notes));
}

ImportLogReader::ImportLogReader(const fs::path& path) : file_(std::fopen(path.c_str(), "rb")) {
    // A log that cannot be opened counts as damaged, which sets it apart from one that merely has
    // no changes.
    damaged_ = file_ == nullptr;
    // Past the heading and the source line.
    for (int skip = 0; file_ && skip < 2; ++skip)
        for (int c; (c = std::fgetc(file_)) != EOF && c != '\n';) {}
}

ImportLogReader::~ImportLogReader() {
    if (file_) std::fclose(file_);
}

// False means either the end of the changes or a damaged log; damaged_ tells which. `change` is
// touched only when true is returned.
bool ImportLogReader::next(LoggedChange& change) {
    if (!file_ || damaged_) return false;
    // Past empty lines and notes (a log may hold a note for every change).
    do {
        line_.clear();
        int c;
        while ((c = std::fgetc(file_)) != EOF && c != '\n') line_ += char(c);
        if (c == EOF) return false;  // the end, or a line cut short: its batch was never made
    } while (line_.empty() || isNote(line_));
    for (const EndName& e : kEndNames)
        if (line_ == e.line) return false;
    std::optional<LoggedChange> parsed = parseChange(line_);
    // A line that is neither note, end nor change stops the reading for good, as later calls
    // return false at once.
    if (!parsed) {
        damaged_ = true;
        return false;
    }
    change = std::move(*parsed);
    return true;
}

// Oldest first. An unreadable log is left out and named in `error`, which keeps only the last such
// name; the others are still returned.
std::vector<ImportLogInfo> importLogs(std::string& error) {
    std::vector<ImportLogInfo> logs;
    for (const auto& [number, path] : logsByNumber()) {
        if (auto log = readInfo(path))
            logs.push_back(std::move(*log));
        else
            error = "the import log " + path.string() + " cannot be read";
    }
    return logs;
}

// Opened for reading too, because dropCutLine reads back through the file. It takes no lock
// itself, and one held through HeldImportLog does not block it, flock being advisory.
bool endImportLog(const fs::path& path, ImportEnd how) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = writeEnd(fd, how);
    return ::close(fd) == 0 && written;
}

HeldImportLog::~HeldImportLog() {
    if (fd_ >= 0) ::close(fd_);
}

bool HeldImportLog::hold(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // LOCK_NB returns at once instead of waiting for a running import to finish. False therefore
    // covers both a log that cannot be opened and one that is still held. The lock lasts until the
    // destructor closes the descriptor.
    return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace meridock
