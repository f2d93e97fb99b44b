/*
 * Reduces a telephone number, given as free text or as a tel: URI, to what a 12-character field
 * can hold. Short plain input leaves early, as written; the rest is stripped to its digits,
 * checked for the country and rebuilt by digit count. Nothing comes back when no form fits.
 */
#include "io/phone_number.h"

#include <cctype>

namespace meridock {
namespace {

std::string_view trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// `head` must be in lower case, since only `text` is lowered for the comparison.
bool startsWithIgnoringCase(std::string_view text, std::string_view head) {
    if (text.size() < head.size()) return false;
    for (size_t i = 0; i < head.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != head[i]) return false;
    return true;
}

}  // namespace

std::optional<PhoneNumber> formPhoneNumber(std::string_view given) {
    std::string_view text = trimmed(given);
    PhoneNumber phone;
    bool uri = startsWithIgnoringCase(text, "tel:");
    if (uri) {
        text.remove_prefix(4);
        // Parameters follow the number: ";ext=12", ";phone-context=...".
        std::string_view parameters;
        if (size_t semicolon = text.find(';'); semicolon != std::string_view::npos) {
            parameters = text.substr(semicolon);
            text = text.substr(0, semicolon);
        }
        // `parameters` still begins with its semicolon, so a leading ";ext=" is found; of several,
        // the last wins.
        for (size_t at = 0; (at = parameters.find(";ext=", at)) != std::string_view::npos; at += 5) {
            std::string_view rest = parameters.substr(at + 5);
            phone.extension = std::string(rest.substr(0, rest.find(';')));
        }
    }
    // Blank input also ends here, as an empty number rather than as nothing.
    if (!uri && text.size() <= kPhoneFieldLength) {
        phone.number = std::string(text);
        return phone;
    }
    bool international = text.starts_with('+');
    std::string digits;
    for (char c : text.substr(international ? 1 : 0)) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != ' ' && c != '.' && c != '-' && c != '(' && c != ')' && c != '/')
            return std::nullopt;
    }
    // "+1 802 555 0177" gives 11 digits and loses its 1; "+44 20 7946 0958" gives 12 and is
    // refused.
    if (digits.size() == 11 && digits[0] == '1')
        digits.erase(0, 1);
    else if (international)
        return std::nullopt;  // a country other than the United States and Canada
    // A URI with some other count of digits keeps its text if that fits: "tel:12345" gives
    // "12345".
    if (digits.size() == 10)
        phone.number = digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6);
    else if (digits.size() == 7)
        phone.number = digits.substr(0, 3) + "-" + digits.substr(3);
    else if (uri && text.size() <= kPhoneFieldLength)
        phone.number = std::string(text);
    else
        return std::nullopt;
    return phone;
}

}  // namespace meridock
