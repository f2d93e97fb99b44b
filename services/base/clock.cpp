#include "services/base/clock.h"

#include <cstdio>
#include <ctime>

namespace meridock {

Clock::Date Clock::today() const {
    if (fixed_) return *fixed_;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string Clock::systemDate() const {
    Date date = today();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%02d%02d", ((date.year - 1900) % 100 + 100) % 100,
                  date.month % 100, date.day % 100);
    return digits;
}

std::string Clock::systemDateFullYear() const {
    Date date = today();
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.year % 10000, date.month % 100,
                  date.day % 100);
    return digits;
}

void Clock::setFixed(int year, int month, int day) { fixed_ = Date{year, month, day}; }

}  // namespace meridock
