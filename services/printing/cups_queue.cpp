#include "services/printing/cups_queue.h"

#include <cups/cups.h>

namespace meridock {

// One Print-Job request to the queue, so that the answer is the server's own
// (a queue that is not there, one that does not accept jobs) and the
// document goes as the PDF it is.
CupsAnswer submitToCups(const std::string& queue, const std::string& document, const std::string& title) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    // The request is the library's from here on, whatever the answer.
    ipp_t* response = cupsDoFileRequest(CUPS_HTTP_DEFAULT, request, "/", document.c_str());
    ipp_attribute_t* job = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
    bool accepted = cupsLastError() <= IPP_STATUS_OK_CONFLICTING && job && ippGetInteger(job, 0) > 0;
    ippDelete(response);
    if (accepted) return {true, {}};
    const char* reason = cupsLastErrorString();
    return {false, reason && *reason ? reason : "the print server refused the job"};
}

}  // namespace meridock
