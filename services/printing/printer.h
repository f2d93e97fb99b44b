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
// status ("9x") when the job could not be delivered.
class Printer {
public:
    Printer();
    explicit Printer(const Settings& settings);
    ~Printer();

    bool isOpen() const;
    FileStatus openOutput();
    FileStatus close();

    // The record without trailing spaces, then CR LF.
    FileStatus write(std::string_view record);
    // n line feeds (0-255), the record without trailing spaces, then CR.
    FileStatus writeAdvancing(int lines, std::string_view record);
    // Form feed, the record without trailing spaces, then CR.
    FileStatus writeNewPage(std::string_view record);

    // Tells the open job that its lines are rows of labels laid out so (a
    // label run calls it after openOutput). A PDF job puts each label on its
    // place on a sheet of labels; other jobs get the same bytes as without it.
    void setLabelLayout(LabelLayout layout);

    // Where the last closed job went (a file path, or the command), for messages.
    const std::string& lastDestination() const { return destination_; }

private:
    struct Job;
    std::unique_ptr<Job> job_;
    std::string destination_;
    const Settings* settings_;
};

}  // namespace meridock
