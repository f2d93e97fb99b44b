#pragma once
#include <string>

namespace meridock {

// What CUPS said to a job.
struct CupsAnswer {
    bool accepted = false;
    std::string reason;  // CUPS's own words when it refused the job
};

// Submits a document file to a CUPS queue under a title, through libcups
// (the server it names: $CUPS_SERVER, ~/.cups/client.conf, the local one).
CupsAnswer submitToCups(const std::string& queue, const std::string& document, const std::string& title);

}  // namespace meridock
