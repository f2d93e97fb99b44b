#include "services/screen/position.h"

namespace meridock {
namespace {

bool allDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

Position parsePosition(std::string_view digits) {
    if (!allDigits(digits)) return {};
    if (digits.size() == 4) return {number(digits.substr(0, 2)), number(digits.substr(2, 2))};
    if (digits.size() == 6) return {number(digits.substr(0, 3)), number(digits.substr(3, 3))};
    return {};
}

}  // namespace meridock
