#include "services/printing/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "services/base/cp437.h"
#include "services/base/fixed_text.h"
#include "services/base/settings.h"
#include "services/base/write_all.h"
#include "services/printing/cups_queue.h"
#include "services/printing/job_files.h"
#include "services/printing/paper.h"
#include "services/printing/pdf_job.h"
#include "services/printing/spool_command.h"

namespace meridock {
namespace {

constexpr std::string_view kCarriageReturn = "\r";
constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kFormFeed = "\f";
constexpr char kLineFeed = '\n';
constexpr int kMostLines = 255;

// Where a job that a spool command or CUPS refused is kept, in the office
// folder, so that it can be printed again.
constexpr std::string_view kKeptJobs = "PRINTOUT";

std::string systemWord(int error) { return error ? std::strerror(error) : "the job could not be written whole"; }

// Outside words (a command's error output, CUPS's reason) as text for the
// screen: code page 437, a control character as a space.
std::string screenText(std::string_view words) {
    std::string text = utf8ToCp437(words);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

}  // namespace

// One print job. A device job is written as it goes (the printer prints
// while the program waits between letters); a folder job in blocks, so that a
// run of many thousand lines is not a system call a line; a spool job is kept
// and handed to the command whole at close. A PDF job lays out its pages as
// it goes into a numbered file; a CUPS job is such a document, handed to the
// queue at close.
struct Printer::Job {
    enum class Kind { Folder, Command, Device, Pdf, Cups } kind = Kind::Folder;
    int fd = -1;
    std::string destination;  // the file, command or queue
    std::string file;         // the job's own file (folder, PDF and CUPS jobs)
    std::string title;
    std::string spooled;  // command: the whole job; folder: the block not yet written
    bool utf8 = false;
    bool failed = false;
    int error = 0;  // the system's error at the first failed write
    std::unique_ptr<PdfJob> pdf;

    // Filled by finish when the job was not delivered.
    std::string problem;
    std::string kept;

    static constexpr size_t kFolderBlock = 64 * 1024;

    FileStatus send(std::string_view bytes) {
        if (failed) return status::kIoError;
        if (kind == Kind::Device) writeOut(bytes);
        if (kind != Kind::Device) spooled.append(bytes);
        if (kind == Kind::Folder && spooled.size() >= kFolderBlock) flushBlock();
        return failed ? status::kIoError : status::kSuccess;
    }

    void writeOut(std::string_view bytes) {
        if (!writeAll(fd, bytes)) fail(errno);
    }

    void fail(int why) {
        if (!failed) error = why;
        failed = true;
    }

    void flushBlock() {
        writeOut(spooled);
        spooled.clear();
    }

    // The control bytes before, the record's text, the control bytes after.
    FileStatus line(std::string_view before, std::string_view record, std::string_view after) {
        std::string bytes(before);
        std::string_view text = trimRight(record);
        bytes += utf8 ? cp437ToUtf8(text) : std::string(text);
        bytes += after;
        if (pdf) {
            if (pdf->feed(bytes)) return status::kSuccess;
            fail(pdf->writeError());
            return status::kIoError;
        }
        return send(bytes);
    }

    // Syncs and closes the job's own file; false (the file removed, as a
    // job cut short is no use to anyone) when it was not written whole.
    bool closeWhole() {
        if (!failed && ::fsync(fd) != 0) fail(errno);
        if (::close(fd) != 0) fail(errno);
        fd = -1;
        if (failed) ::unlink(file.c_str());
        return !failed;
    }

    bool finishDocument() {
        if (!pdf->finish()) fail(pdf->writeError());
        return closeWhole();
    }

    bool finish() {
        switch (kind) {
            case Kind::Folder:
                if (!failed) flushBlock();
                if (closeWhole()) return true;
                problem = systemWord(error);
                return false;
            case Kind::Device:
                if (::close(fd) != 0) fail(errno);
                if (!failed) return true;
                problem = systemWord(error);
                return false;
            case Kind::Pdf:
                if (finishDocument()) return true;
                problem = systemWord(error);
                return false;
            case Kind::Command: {
                SpoolOutcome outcome = runSpoolCommand(destination, spooled);
                if (outcome.delivered) return true;
                problem = outcome.problem;
                (void)keepJob(std::string(kKeptJobs), ".PRN", spooled, kept);
                return false;
            }
            case Kind::Cups: {
                if (!finishDocument()) {
                    problem = systemWord(error);
                    return false;
                }
                CupsAnswer answer = submitToCups(destination, file, title);
                if (answer.accepted) {
                    ::unlink(file.c_str());
                    return true;
                }
                problem = answer.reason;
                kept = file;
                return false;
            }
        }
        return false;
    }
};

Printer::Printer(const Settings& settings) : settings_(settings) {}

// A job still open (a run left early) goes out with what it holds; there is
// no one left to tell whether it arrived.
Printer::~Printer() {
    if (job_) static_cast<void>(close());
}

bool Printer::isOpen() const { return job_ != nullptr; }

FileStatus Printer::openOutput(std::string_view title) {
    if (job_) return status::kAlreadyOpen;
    problem_.clear();
    kept_.clear();
    const Settings& settings = settings_;
    std::string where = settings.get("PRINTER", "folder:PRINTOUT");
    auto job = std::make_unique<Job>();
    job->title = std::string(title);
    size_t colon = where.find(':');
    std::string kind = upperAscii(where.substr(0, colon == std::string::npos ? 0 : colon));
    std::string target = colon == std::string::npos ? std::string() : where.substr(colon + 1);
    if (target.empty()) {
        problem_ = "PRINTER= in SCRNCTRL names no printer: " + screenText(where);
        return status::kNotDelivered;
    }
    auto openDocument = [&](const std::string& folder) {
        job->fd = createJobFile(folder, ".PDF", job->file);
        if (job->fd >= 0) job->pdf = std::make_unique<PdfJob>(job->fd, paperOf(settings), job->title);
    };
    if (kind == "FOLDER") {
        job->kind = Job::Kind::Folder;
        job->fd = createJobFile(target, ".PRN", job->file);
        job->destination = job->file;
    } else if (kind == "DEVICE") {
        job->kind = Job::Kind::Device;
        job->destination = target;
        job->fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    } else if (kind == "COMMAND") {
        job->kind = Job::Kind::Command;
        job->destination = target;
    } else if (kind == "PDF") {
        job->kind = Job::Kind::Pdf;
        openDocument(target);
        job->destination = job->file;
    } else if (kind == "CUPS") {
        job->kind = Job::Kind::Cups;
        job->destination = target;
        openDocument(std::string(kKeptJobs));
    } else {
        problem_ = "PRINTER= in SCRNCTRL names no printer: " + screenText(where);
        return status::kNotDelivered;
    }
    // A spooler takes text in UTF-8; a printer on a device or a job file
    // keeps the PC's bytes. A document takes the code page 437 text itself.
    bool spooler = job->kind == Job::Kind::Command;
    job->utf8 = !job->pdf && upperAscii(settings.get("PRINTCHARS", spooler ? "UTF-8" : "CP437")) == "UTF-8";
    if (job->kind != Job::Kind::Command && job->fd < 0) {
        const int why = errno;
        problem_ = screenText(systemWord(why) + ": " + (job->kind == Job::Kind::Cups ? std::string(kKeptJobs) : target));
        return status::kNotDelivered;
    }
    job_ = std::move(job);
    return status::kSuccess;
}

FileStatus Printer::close() {
    if (!job_) return status::kNotOpen;
    bool delivered = job_->finish();
    destination_ = job_->destination;
    problem_ = delivered ? std::string() : screenText(job_->problem);
    kept_ = delivered ? std::string() : job_->kept;
    job_.reset();
    return delivered ? status::kSuccess : status::kNotDelivered;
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

bool Printer::setLabelLayout(LabelLayout layout) {
    if (!job_ || !job_->pdf) return false;
    job_->pdf->setLabels(layout);
    return true;
}

}  // namespace meridock
