#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace meridock {

// A telephone number from another program in the form the client forms use.
// A number that fits the 12 characters of HOME-PHONE and WORK-PHONE is kept
// as it is written, so that the system's own round trips stay exact. A longer
// one, or a tel: URI ("tel:+1-802-555-0144;ext=12"), is taken apart: spaces,
// dots, hyphens, slashes and parentheses dropped, the country code +1 (or a
// leading 1 before ten digits) taken off, and ten digits written 802-555-0177,
// seven 555-0177.
struct PhoneNumber {
    std::string number;     // what goes into the field; empty when nothing fits
    std::string extension;  // a tel: URI's extension, which the field has no room for
};
// Empty when the number does not fit even so.
std::optional<PhoneNumber> formPhoneNumber(std::string_view given);

constexpr size_t kPhoneFieldLength = 12;

}  // namespace meridock
