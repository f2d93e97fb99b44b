/*
 * Picks the individuals whose birthday falls in a window of days and prints them as a text report.
 * upcomingBirthdays turns each stored month and day into a real date, this year's or next year's,
 * and sorts by it; birthdayReport only formats that list. Both take the same today and days, and
 * the report's heading is right only when they are given the same values.
 */
#include "io/birthdays.h"

#include <algorithm>
#include <cstdio>

#include "services/base/cp437.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

using namespace std::chrono;

// Indexed by weekday::c_encoding(), where Sunday is 0, so the order matters.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The report cuts the first five characters, MM/DD, out of this text, so month and day must stay
// two digits each and come first.
std::string dateText(year_month_day d) {
    char out[16];
    std::snprintf(out, sizeof out, "%02u/%02u/%04d", unsigned(d.month()), unsigned(d.day()), int(d.year()));
    return out;
}

// The birthday in `in`: 29 February is 28 February outside leap years.
year_month_day inYear(year in, month m, day d) {
    year_month_day date{in, m, d};
    // The caller has already checked month and day against a leap year, so 29 February is the one
    // date that can fail here.
    if (!date.ok()) date = year_month_day{in, m, day{28}};
    return date;
}

}  // namespace

std::vector<Birthday> upcomingBirthdays(const std::vector<ClientEntry>& entries, year_month_day today, int days) {
    std::vector<Birthday> found;
    const sys_days first{today};
    for (const ClientEntry& entry : entries) {
        const ClientRecord& c = entry.client;
        if (c.isCompany()) continue;
        std::string_view digits = c.get(client::kBirthDate);
        // A blank or partly filled date is skipped here, before the digits are used in arithmetic.
        if (!std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            continue;
        month m{unsigned((digits[0] - '0') * 10 + digits[1] - '0')};
        day d{unsigned((digits[2] - '0') * 10 + digits[3] - '0')};
        // In a leap year 02/29 passes, while 00/00 and 13/31 are dropped.
        if (!year_month_day{year{2000}, m, d}.ok()) continue;  // 2000 is a leap year
        year_month_day date = inYear(today.year(), m, d);
        // With today 12/21/2026, "0102" gives 01/02/2026, which is past, so 01/02/2027 is taken. A
        // birthday today is not before first and keeps this year.
        if (sys_days{date} < first) date = inYear(today.year() + years{1}, m, d);
        // Today counts as 0, so 14 days accept 0 to 13; 01/02/2027 is 12 days after 12/21/2026 and
        // is kept.
        if ((sys_days{date} - first).count() < days) found.push_back({date, c});
    }
    std::stable_sort(found.begin(), found.end(), [](const Birthday& a, const Birthday& b) {
        if (a.date != b.date) return sys_days{a.date} < sys_days{b.date};
        return a.client.sortKey() < b.client.sortKey();
    });
    return found;
}

std::string birthdayReport(const std::vector<Birthday>& birthdays, year_month_day today, int days) {
    // The last day is inside the window: 14 days from 12/21/2026 end on 01/03/2027.
    year_month_day last{sys_days{today} + std::chrono::days{days - 1}};
    std::string out = "Birthdays from " + dateText(today) + " to " + dateText(last) + ":\n";
    for (const Birthday& b : birthdays) {
        const ClientRecord& c = b.client;
        std::string_view digits = c.get(client::kBirthDate);
        std::string born = std::string(digits.substr(0, 2)) + "/" + std::string(digits.substr(2, 2));
        // A full year wins, then a birthday marked as without a year stays MM/DD, and otherwise
        // the two stored digits are shown as they are, with no century guessed.
        if (std::optional<int> year = birthYearInFull(c))
            born += "/" + std::to_string(*year);
        else if (!birthdayWithoutYear(c))
            born += "/" + std::string(digits.substr(4, 2));
        // NAME keeps its padding, which lines up the "born" column.
        std::string line = std::string(kWeekdays[weekday{sys_days{b.date}}.c_encoding()]) + " " +
                           dateText(b.date).substr(0, 5) + "  " + std::string(c.get(client::kName)) +
                           "  born " + born;
        if (!isBlank(c.get(client::kHomePhone))) line += "  H: " + std::string(trimRight(c.get(client::kHomePhone)));
        if (!isBlank(c.get(client::kWorkPhone))) line += "  W: " + std::string(trimRight(c.get(client::kWorkPhone)));
        // Converted once the line is complete, so names and telephones alike have their control
        // characters replaced.
        out += cp437ToUtf8(trimRight(line), true) + "\n";  // a report: control characters shown, never sent
    }
    if (birthdays.empty()) out += "No birthdays.\n";
    return out;
}

}  // namespace meridock
