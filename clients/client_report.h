#pragma once
#include <string>
#include <string_view>

#include "clients/print_runs.h"

namespace meridock {

struct MainState;

// The client report: for each client a block of three or four lines (name,
// addresses, telephone numbers, salutation name, birth date, comment), its
// memo lines and an empty line; a block that would pass line 54 of the page
// starts a new page. No halt key and no screen of its own beyond the
// printer-ready question.
void printClientReport(MainState& state, RunFor who);

// An individual's BIRTH-DATE MMDDYY as printed, MM/DD/YY in eight columns with
// leading zeros (and a "/" before the first non-zero digit) as spaces:
// "050761" gives " 5/07/61", "000161" gives "    1/61".
std::string printedBirthDate(std::string_view mmddyy);

}  // namespace meridock
