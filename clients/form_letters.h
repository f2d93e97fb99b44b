#pragma once
#include <string>
#include <string_view>

#include "clients/print_runs.h"

namespace meridock {

struct ClientRecord;
struct MainState;

// A letter run: the letter file chosen under the directory listing, the
// printer-ready question, the letter date offered for change, then one letter
// per client: date, inside address, salutation, the letter file's lines as
// they stand, the closing lines, new sheets with "(Continued)" after line 50,
// and pauses between sheets and letters when PAUSING is "Y". Any key halts it
// with a question; ESC there ends the run.
void sendLetters(MainState& state, RunFor who);

// The letter date from the system date YYYYMMDD: "December 22, 2026".
std::string letterDateText(std::string_view fullDate);

// The salutation line (60 characters): the SALUTATION value and the client's
// salutation name (SALUTATION-NAME, else a company's CONTACT, else NAME),
// runs of spaces squeezed to one, ":" after the last word.
std::string salutationLine(std::string_view salutation, const ClientRecord& client);

}  // namespace meridock
