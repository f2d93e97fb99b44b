#include "services/printing/cups_queue.h"

#include <cups/cups.h>

namespace meridock {

CupsAnswer submitToCups(const std::string& queue, const std::string& document, const std::string& title) {
    int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), document.c_str(), title.c_str(), 0, nullptr);
    if (job > 0) return {true, {}};
    const char* reason = cupsLastErrorString();
    return {false, reason && *reason ? reason : "the job was refused"};
}

}  // namespace meridock
