#pragma once
#include <optional>
#include <string>

namespace meridock {

// The one clock of the system; tests fix the date.
class Clock {
public:
    // Six ASCII digits YYMMDD (year minus 1900 modulo 100, month, day).
    std::string systemDate() const;
    // Eight ASCII digits YYYYMMDD: the same date with its full year.
    std::string systemDateFullYear() const;
    // Fixes the date (year as 4 digits, e.g. 2026), or back to the real clock.
    void setFixed(int year, int month, int day);
    void setReal() { fixed_.reset(); }

private:
    struct Date { int year, month, day; };
    Date today() const;
    std::optional<Date> fixed_;
};

}  // namespace meridock
