#include "services/printing/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "services/base/cp437.h"
#include "services/base/fixed_text.h"
#include "services/printing/pdf_job.h"
#include "services/base/settings.h"
#include "services/base/write_all.h"

extern char** environ;

namespace meridock {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCarriageReturn = "\r";
constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kFormFeed = "\f";
constexpr char kLineFeed = '\n';
constexpr int kMostLines = 255;

// The number of a job file "JOBnnnn.PRN" (any case; ".PDF" for PDF jobs), or 0.
long jobNumber(const std::string& name, std::string_view extension) {
    if (name.size() < 8) return 0;
    std::string upper = upperAscii(name);
    if (upper.compare(0, 3, "JOB") != 0 || upper.compare(upper.size() - 4, 4, extension) != 0) return 0;
    std::string digits = upper.substr(3, upper.size() - 7);
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stol(digits);
}

// Creates the next numbered job file in the folder; -1 when it cannot.
int createJobFile(const fs::path& folder, std::string& path, std::string_view extension = ".PRN") {
    std::error_code error;
    fs::create_directories(folder, error);
    long highest = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        highest = std::max(highest, jobNumber(it->path().filename().string(), extension));
    for (long number = highest + 1; number < highest + 1000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "JOB%04ld%.4s", number, extension.data());
        path = (folder / name).string();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Runs the spool command with the job on its standard input; true when it
// took all of it and ended with exit code 0. Its own output is discarded so
// that it does not write over the screen.
bool runSpoolCommand(const std::string& command, std::string_view job) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = 0;
    int spawned = posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        ::close(pipeEnds[1]);
        return false;
    }
    // A command that stops reading must not end this program.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    bool sent = writeAll(pipeEnds[1], job);
    ::close(pipeEnds[1]);
    ::sigaction(SIGPIPE, &previous, nullptr);
    int result = 0;
    while (::waitpid(child, &result, 0) < 0 && errno == EINTR) {
    }
    return sent && WIFEXITED(result) && WEXITSTATUS(result) == 0;
}

}  // namespace

// One print job. A device job is written as it goes (the printer prints
// while the program waits between letters); a folder job in blocks, so that a
// run of many thousand lines is not a system call a line; a spool job is kept
// and handed to the command whole at close.
struct Printer::Job {
    enum class Kind { Folder, Command, Device, Pdf } kind = Kind::Folder;
    int fd = -1;
    std::string destination;
    std::string spooled;  // command: the whole job; folder: the block not yet written
    bool utf8 = false;
    bool failed = false;
    std::unique_ptr<PdfJob> pdf;  // a PDF job lays out its pages as it goes

    static constexpr size_t kFolderBlock = 64 * 1024;

    FileStatus send(std::string_view bytes) {
        if (failed) return status::kIoError;
        if (kind == Kind::Device) return writeOut(bytes);
        spooled.append(bytes);
        if (kind == Kind::Folder && spooled.size() >= kFolderBlock) return flushBlock();
        return status::kSuccess;
    }

    FileStatus writeOut(std::string_view bytes) {
        if (writeAll(fd, bytes)) return status::kSuccess;
        failed = true;
        return status::kIoError;
    }

    FileStatus flushBlock() {
        FileStatus written = writeOut(spooled);
        spooled.clear();
        return written;
    }

    // The control bytes before, the record's text, the control bytes after.
    FileStatus line(std::string_view before, std::string_view record, std::string_view after) {
        std::string bytes(before);
        std::string_view text = trimRight(record);
        bytes += utf8 ? cp437ToUtf8(text) : std::string(text);
        bytes += after;
        if (pdf) return pdf->feed(bytes) ? status::kSuccess : status::kIoError;
        return send(bytes);
    }

    FileStatus finish() {
        bool delivered = !failed;
        switch (kind) {
            case Kind::Folder:
                delivered = delivered && flushBlock().ok() && ::fsync(fd) == 0;
                delivered = ::close(fd) == 0 && delivered;
                break;
            case Kind::Device:
                delivered = ::close(fd) == 0 && delivered;
                break;
            case Kind::Command:
                delivered = delivered && runSpoolCommand(destination, spooled);
                break;
            case Kind::Pdf:
                // A document not written whole is no use to anyone: it goes.
                delivered = pdf->finish() && ::fsync(fd) == 0;
                delivered = ::close(fd) == 0 && delivered;
                if (!delivered) ::unlink(destination.c_str());
                break;
        }
        return delivered ? status::kSuccess : status::kNotDelivered;
    }
};

Printer::Printer() : settings_(nullptr) {}

Printer::Printer(const Settings& settings) : settings_(&settings) {}

Printer::~Printer() {
    if (job_) close();
}

bool Printer::isOpen() const { return job_ != nullptr; }

FileStatus Printer::openOutput() {
    if (job_) return status::kAlreadyOpen;
    const Settings& settings = settings_ ? *settings_ : currentSettings();
    std::string where = settings.get("PRINTER", "folder:PRINTOUT");
    auto job = std::make_unique<Job>();
    job->utf8 = upperAscii(settings.get("PRINTCHARS", "CP437")) == "UTF-8";
    size_t colon = where.find(':');
    std::string kind = upperAscii(where.substr(0, colon == std::string::npos ? 0 : colon));
    std::string target = colon == std::string::npos ? std::string() : where.substr(colon + 1);
    if (target.empty()) return status::kNotDelivered;
    if (kind == "FOLDER") {
        job->kind = Job::Kind::Folder;
        job->fd = createJobFile(target, job->destination);
    } else if (kind == "DEVICE") {
        job->kind = Job::Kind::Device;
        job->destination = target;
        job->fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    } else if (kind == "COMMAND") {
        job->kind = Job::Kind::Command;
        job->destination = target;
    } else if (kind == "PDF") {
        job->kind = Job::Kind::Pdf;
        job->utf8 = false;  // the document takes the code page 437 text itself
        job->fd = createJobFile(target, job->destination, ".PDF");
        if (job->fd >= 0) job->pdf = std::make_unique<PdfJob>(job->fd);
    } else {
        return status::kNotDelivered;
    }
    if (job->kind != Job::Kind::Command && job->fd < 0) return status::kNotDelivered;
    job_ = std::move(job);
    return status::kSuccess;
}

FileStatus Printer::close() {
    if (!job_) return status::kNotOpen;
    FileStatus result = job_->finish();
    destination_ = job_->destination;
    job_.reset();
    return result;
}

FileStatus Printer::write(std::string_view record) {
    if (!job_) return status::kNotOpen;
    return job_->line({}, record, kNewLine);
}

FileStatus Printer::writeAdvancing(int lines, std::string_view record) {
    if (!job_) return status::kNotOpen;
    std::string feeds(size_t(std::clamp(lines, 0, kMostLines)), kLineFeed);
    return job_->line(feeds, record, kCarriageReturn);
}

FileStatus Printer::writeNewPage(std::string_view record) {
    if (!job_) return status::kNotOpen;
    return job_->line(kFormFeed, record, kCarriageReturn);
}

void Printer::setLabelLayout(LabelLayout layout) {
    if (job_ && job_->pdf) job_->pdf->setLabels(layout);
}

}  // namespace meridock
