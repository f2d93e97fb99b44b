#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "io/exchange_fields.h"

namespace meridock {

struct Birthday {
    std::chrono::year_month_day date;  // the birthday in the window
    ClientRecord client;
};

// The individuals whose birthday (BIRTH-DATE month and day; "000000" and
// dates not of the calendar are no date) falls on one of the `days` days
// starting with `today`, sorted by date, then by SORT-KEY. A birthday on
// 29 February is kept on 28 February in other years.
std::vector<Birthday> upcomingBirthdays(const std::vector<ClientEntry>& entries,
                                        std::chrono::year_month_day today, int days);

// One line a birthday: weekday, date, NAME, the birth date (MM/DD/YYYY when
// the year is held in full, MM/DD for a birthday without a year, else
// MM/DD/YY) and the telephones; a heading with the window. UTF-8, control
// characters shown as the PC's glyphs.
std::string birthdayReport(const std::vector<Birthday>& birthdays,
                           std::chrono::year_month_day today, int days);

}  // namespace meridock
