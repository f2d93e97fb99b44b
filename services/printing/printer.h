#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "services/files/file_status.h"
#include "services/printing/pdf_job.h"

namespace meridock {

class Settings;

// The printer "LPT1:": one print job from openOutput to close. Where the job
// goes is set by PRINTER in SCRNCTRL (see settings.h). close gives a failing
// status ("9x") when the job could not be delivered; then lastProblem says
// why, and lastKeptJob where the whole job is kept to be printed again.
class Printer {
public:
    // PRINTER, PRINTCHARS and PAPER come from the settings, read at each open.
    explicit Printer(const Settings& settings);
    explicit Printer(Settings&&) = delete;  // the settings outlive the printer
    ~Printer();

    bool isOpen() const;
    // The title names the job in a print queue and in its PDF document.
    FileStatus openOutput(std::string_view title = "Meridock print job");
    FileStatus close();

    // The record without trailing spaces, then CR LF.
    FileStatus write(std::string_view record);
    // n line feeds (0-255), the record without trailing spaces, then CR.
    FileStatus writeAdvancing(int lines, std::string_view record);
    // Form feed, the record without trailing spaces, then CR.
    FileStatus writeNewPage(std::string_view record);

    // Tells the open job that its lines are rows of labels laid out so (a
    // label run calls it after openOutput). A PDF or CUPS job puts each
    // label on its place on a sheet of labels and answers true: there a
    // label line is not bound to the 80 columns of a print line. Other jobs
    // get the same bytes as without it.
    bool setLabelLayout(LabelLayout layout);

    // Where the last closed job went (a file path, the command, the queue).
    const std::string& lastDestination() const { return destination_; }
    // Why the last job was not delivered, or the printer not opened: the
    // first line of the spool command's error output, CUPS's reason, the
    // system's word for the fault (in code page 437, for the screen); empty
    // when it was delivered.
    const std::string& lastProblem() const { return problem_; }
    // Where the last job that a spool command or CUPS refused is kept whole
    // (PRINTOUT/JOBnnnn.PRN or .PDF); empty when there is no such copy.
    const std::string& lastKeptJob() const { return kept_; }

private:
    struct Job;
    std::unique_ptr<Job> job_;
    std::string destination_;
    std::string problem_;
    std::string kept_;
    const Settings& settings_;
};

}  // namespace meridock
