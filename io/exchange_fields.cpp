/*
 * Translates between fixed-length code page 437 records and the UTF-8 values of exchange files.
 * For export, exportedValue looks up a field's span in kFields and converts its bytes, with
 * special handling for the kind and the birth date. For import, buildEntry settles the kind first,
 * then checks and stores the text fields, the contact or birth date, the sort key and the memo,
 * stopping at the first bad value. Text passes through recordText on the way in, and dates through
 * parseBirthDate, which reports failure by an empty result.
 */
#include "io/exchange_fields.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "clients/sort_key.h"
#include "services/base/cp437.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

// The rows must stand in the order of ExchangeField: fieldInfo indexes by the enum value, and
// fieldNamed turns a row index back into one. The span of MEMO covers all memo lines as one run
// from the first.
constexpr ExchangeFieldInfo kFields[kExchangeFieldCount] = {
    {"SORT-KEY", client::kSortKey, false},
    {"TITLE", client::kTitle, false},
    {"NAME", client::kName, false},
    {"SUFFIX", client::kSuffix, false},
    {"SALUTATION-NAME", client::kSalutationName, false},
    {"ADDRESS-1", client::kAddress1, false},
    {"ADDRESS-2", client::kAddress2, false},
    {"CITY", client::kCity, false},
    {"STATE", client::kState, false},
    {"ZIP", client::kZip, false},
    {"HOME-PHONE", client::kHomePhone, false},
    {"WORK-PHONE", client::kWorkPhone, false},
    {"COMMENT", client::kComment, false},
    {"BIRTH-DATE", client::kBirthDate, false},
    {"CONTACT", client::kContact, false},
    {"RECORD-TYPE", client::kRecordType, false},
    {"MEMO-LINE-1", memo::line(1), true},
    {"MEMO-LINE-2", memo::line(2), true},
    {"MEMO-LINE-3", memo::line(3), true},
    {"MEMO-LINE-4", memo::line(4), true},
    {"MEMO-LINE-5", memo::line(5), true},
    {"MEMO-LINE-6", memo::line(6), true},
    {"MEMO-LINE-7", memo::line(7), true},
    {"MEMO-LINE-8", memo::line(8), true},
    {"MEMO", {memo::line(1).offset, memo::kLines * memo::line(1).length}, true},
};

constexpr size_t kMemoLineLength = 60;
constexpr std::string_view kNoBirthDate = "000000";

// The letters and digits of a name, in capitals.
std::string nameCore(std::string_view name) {
    std::string core;
    for (unsigned char c : name)
        if (std::isalnum(c)) core += char(std::toupper(c));
    return core;
}

// Empty text is not a number, so callers need no separate test for it.
bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isdigit(c);
    });
}

// Expects digits only and does not check for overflow; parseBirthDate passes at most four digits
// at a time.
int number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

// February may have 29 days whatever the year, which is not passed in. The month is tested before
// it is used as an index.
bool isCalendarDate(int month, int day) {
    constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

constexpr std::string_view kNoYear = "----";

// The date as stored; `year` in full when `fullYear`, else its last two digits
// (or no year at all when negative).
std::optional<BirthDate> dateOf(int month, int day, int year, bool fullYear) {
    if (!isCalendarDate(month, day)) return std::nullopt;
    char text[40];
    // July 4, 1925 becomes "070425"; a negative year is written as 00 and told apart by the "----"
    // set below.
    std::snprintf(text, sizeof text, "%02d%02d%02d", month, day, year < 0 ? 0 : year % 100);
    BirthDate date{text, {}};
    if (year < 0) date.yearInFull = kNoYear;
    if (fullYear) {
        // A year below 1000 would not fill the four digits that the year in full takes.
        if (year < 1000) return std::nullopt;
        date.yearInFull = std::to_string(year);
    }
    return date;
}

// Gives one part more than there are separators, so empty text gives one empty part. The parts are
// views into the given text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t begin = 0;;) {
        size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) return parts;
        begin = end + 1;
    }
}

// UTF-8 text made the code page 437 text of a field of `length`: trailing
// spaces do not count; a character the code page lacks, a control character
// or too many characters make it a bad value.
std::optional<std::string> recordText(std::string_view utf8, size_t length, std::string& problem) {
    std::string cp437;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char lead = utf8[i];
        // The high bits of the first byte give the length of the sequence; 0 marks a byte that
        // cannot start one.
        size_t size = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (size == 0 || i + size > utf8.size()) {
            problem = "is not UTF-8 text";
            return std::nullopt;
        }
        // The mask keeps the payload bits of the first byte, and each following byte adds six. For
        // C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9, an e with an acute accent.
        char32_t codePoint = size == 1 ? lead : lead & (0x7F >> size);
        for (size_t k = 1; k < size; ++k) {
            unsigned char next = utf8[i + k];
            if ((next & 0xC0) != 0x80) {
                problem = "is not UTF-8 text";
                return std::nullopt;
            }
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        if (codePoint < 0x20 || codePoint == 0x7F) {
            problem = codePoint == '\n' || codePoint == '\r' ? "holds a line break" : "holds a control character";
            return std::nullopt;
        }
        auto byte = codePoint < 0x80 ? std::optional<uint8_t>(uint8_t(codePoint)) : unicodeToCp437(codePoint);
        if (!byte) {
            problem = "holds a character that code page 437 lacks";
            return std::nullopt;
        }
        cp437 += char(*byte);
        i += size;
    }
    std::string_view kept = trimRight(cp437);
    // Measured after conversion and trimming, so the limit counts characters of the record, not
    // UTF-8 bytes, and trailing spaces cannot make a value too long.
    if (kept.size() > length) {
        problem = "is longer than " + std::to_string(length) + " characters";
        return std::nullopt;
    }
    return std::string(kept);
}

}  // namespace

const ExchangeFieldInfo& fieldInfo(ExchangeField field) { return kFields[size_t(field)]; }

std::optional<ExchangeField> fieldNamed(std::string_view name) {
    std::string core = nameCore(name);
    for (size_t i = 0; i < kExchangeFieldCount; ++i)
        if (nameCore(kFields[i].name) == core) return ExchangeField(i);
    return std::nullopt;
}

std::string exportedValue(const ClientEntry& entry, ExchangeField field, bool controlsVisible) {
    const ExchangeFieldInfo& info = fieldInfo(field);
    bool company = entry.client.isCompany();
    // BIRTH-DATE and CONTACT share positions, so reading the one that does not belong to the kind
    // would export the other's bytes.
    if ((field == ExchangeField::BirthDate && company) || (field == ExchangeField::Contact && !company) ||
        field == ExchangeField::Memo)
        return {};
    // The kind, whatever else a crafted record holds there.
    if (field == ExchangeField::RecordType) return company ? "CO" : "";
    if (field == ExchangeField::BirthDate) {
        std::string_view digits = entry.client.get(client::kBirthDate);
        if (digits == kNoBirthDate) return {};
        if (allDigits(digits)) {
            std::string monthDay(digits.substr(0, 4));
            // "070425" with the year 1925 gives "1925-07-04", and "070400" with "----" gives
            // "--0704". When neither test holds, the code falls through and exports the stored
            // characters as they are.
            if (std::optional<int> year = birthYearInFull(entry.client))
                return std::to_string(*year) + "-" + monthDay.substr(0, 2) + "-" + monthDay.substr(2);
            if (birthdayWithoutYear(entry.client)) return "--" + monthDay;
        }
    }
    std::string_view bytes = info.inMemo ? entry.memo.get(info.span) : entry.client.get(info.span);
    if (info.inMemo && !entry.hasMemo) bytes = {};
    return cp437ToUtf8(trimRight(bytes), controlsVisible);
}

std::optional<BirthDate> parseBirthDate(std::string_view text) {
    // Must come before the six-digit case, where month 00 would be refused as no date of the
    // calendar.
    if (text == kNoBirthDate) return BirthDate{std::string(kNoBirthDate), {}};
    if (text.size() == 6 && allDigits(text))
        return dateOf(number(text.substr(0, 2)), number(text.substr(2, 2)), number(text.substr(4)), false);
    if (text.size() == 8 && allDigits(text))
        return dateOf(number(text.substr(4, 2)), number(text.substr(6)), number(text.substr(0, 4)), true);
    if (text.starts_with("--")) {
        std::string monthDay(text.substr(2));
        if (monthDay.size() == 5 && monthDay[2] == '-') monthDay.erase(2, 1);
        // The year -1 tells dateOf that there is none.
        if (monthDay.size() == 4 && allDigits(monthDay))
            return dateOf(number(monthDay.substr(0, 2)), number(monthDay.substr(2)), -1, false);
        return std::nullopt;
    }
    // "7/4/25" leaves the century open, while "7/4/1925" stores the year in full. Three-digit
    // years are refused.
    auto slashed = split(text, '/');
    if (slashed.size() == 3 && std::all_of(slashed.begin(), slashed.end(), [](std::string_view p) {
            return allDigits(p) && p.size() <= 4;
        }) && slashed[0].size() <= 2 && slashed[1].size() <= 2 && (slashed[2].size() == 2 || slashed[2].size() == 4))
        return dateOf(number(slashed[0]), number(slashed[1]), number(slashed[2]), slashed[2].size() == 4);
    auto dashed = split(text, '-');
    if (dashed.size() == 3 && dashed[0].size() == 4 && dashed[1].size() == 2 && dashed[2].size() == 2 &&
        allDigits(dashed[0]) && allDigits(dashed[1]) && allDigits(dashed[2]))
        return dateOf(number(dashed[1]), number(dashed[2]), number(dashed[0]), true);
    return std::nullopt;
}

std::optional<int> birthYearInFull(const ClientRecord& client) {
    if (client.isCompany()) return std::nullopt;
    std::string_view digits = client.get(client::kBirthDate);
    std::string_view year = client.get(client::kBirthYearInFull);
    // The year counts only while its last two digits match: "1925" goes with "070425", but once
    // the date reads "070430" the year is taken as not known. The digit test on the year also
    // rules out "----" before substr is called.
    if (!allDigits(digits) || digits == kNoBirthDate || !allDigits(year) || year.substr(2) != digits.substr(4))
        return std::nullopt;
    return number(year);
}

bool birthdayWithoutYear(const ClientRecord& client) {
    std::string_view digits = client.get(client::kBirthDate);
    // The YY must still be 00; a date changed later to hold a real year no longer counts as one
    // without.
    return !client.isCompany() && client.get(client::kBirthYearInFull) == kNoYear && allDigits(digits) &&
           digits != kNoBirthDate && digits.substr(4) == "00";
}

std::optional<std::vector<std::string>> memoTextLines(std::string_view utf8, std::string& problem) {
    std::string text(utf8);
    // With carriage returns gone, CR LF and LF texts split alike. The trailing breaks and spaces
    // are then dropped so that they do not use up memo lines.
    std::erase(text, '\r');
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::vector<std::string> lines;
    for (std::string_view given : split(text, '\n')) {
        // No length limit here, since long lines are wrapped below; only the characters are
        // checked.
        auto line = recordText(given, std::string::npos, problem);
        if (!line) return std::nullopt;
        std::string_view rest = *line;
        // The body runs at least once, so an empty line in the text stays an empty memo line.
        do {
            if (rest.size() <= kMemoLineLength) {
                lines.emplace_back(rest);
                break;
            }
            // The search includes position 60, so words that fill exactly 60 characters before a
            // space stay together. With no space to cut at, or only one at the very start, the
            // line is cut at 60 characters, so each round takes something off.
            size_t cut = rest.rfind(' ', kMemoLineLength);
            if (cut == std::string_view::npos || cut == 0) cut = kMemoLineLength;
            lines.emplace_back(trimRight(rest.substr(0, cut)));
            rest.remove_prefix(cut);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        } while (!rest.empty());
    }
    return lines;
}

std::optional<ClientEntry> buildEntry(const ImportedValues& values, DefaultKind kind, std::string& problem) {
    ClientEntry entry;
    auto given = [&](ExchangeField f) -> std::string_view {
        const auto& value = values[f];
        return value ? std::string_view(*value) : std::string_view{};
    };
    // Returns nullopt so that a caller can set the problem and leave in one statement.
    auto bad = [&](ExchangeField f, const std::string& what) {
        problem = std::string(fieldInfo(f).name) + " " + what;
        return std::nullopt;
    };

    std::string recordType = upperAscii(trimRight(given(ExchangeField::RecordType)));
    while (!recordType.empty() && recordType.front() == ' ') recordType.erase(0, 1);
    if (!recordType.empty() && recordType != "CO")
        return bad(ExchangeField::RecordType, "is \"" + std::string(given(ExchangeField::RecordType)) +
                                                  "\": CO for a company, empty for an individual");
    // The default applies only when RECORD-TYPE was not given at all. A given but empty value
    // means an individual even when the default is Company.
    if (!values[ExchangeField::RecordType] && kind == DefaultKind::Company) recordType = "CO";
    // Stored before anything else because isCompany reads it back from the record, and the choice
    // between contact and birth date and the sort key depend on it.
    entry.client.set(client::kRecordType, recordType);
    const bool company = entry.client.isCompany();

    constexpr ExchangeField kText[] = {
        ExchangeField::Title,    ExchangeField::Name,      ExchangeField::Suffix,
        ExchangeField::SalutationName, ExchangeField::Address1, ExchangeField::Address2,
        ExchangeField::City,     ExchangeField::State,     ExchangeField::Zip,
        ExchangeField::HomePhone, ExchangeField::WorkPhone, ExchangeField::Comment,
    };
    for (ExchangeField f : kText) {
        std::string what;
        auto text = recordText(given(f), fieldInfo(f).span.length, what);
        if (!text) return bad(f, what);
        entry.client.set(fieldInfo(f).span, *text);
    }
    // The sort key is built from the name, so a client without one is refused.
    if (isBlank(entry.client.get(client::kName))) return bad(ExchangeField::Name, "is empty");

    std::string_view contact = trimRight(given(ExchangeField::Contact));
    std::string_view birth = trimRight(given(ExchangeField::BirthDate));
    if (company) {
        // "000000" is let through because it means no date; any other date is refused, since a
        // company's contact takes those positions.
        if (!birth.empty() && birth != kNoBirthDate)
            return bad(ExchangeField::BirthDate, "is given for a company");
        std::string what;
        auto text = recordText(contact, client::kContact.length, what);
        if (!text) return bad(ExchangeField::Contact, what);
        entry.client.set(client::kContact, *text);
    } else {
        if (!contact.empty()) return bad(ExchangeField::Contact, "is given for an individual");
        // No birth date is stored as "000000" with an empty year, not left unset.
        auto date = birth.empty() ? std::optional<BirthDate>({std::string(kNoBirthDate), {}}) : parseBirthDate(birth);
        if (!date) return bad(ExchangeField::BirthDate, "is not a date (MMDDYY, MM/DD/YYYY or YYYY-MM-DD)");
        entry.client.set(client::kBirthDate, date->digits);
        entry.client.set(client::kBirthYearInFull, date->yearInFull);
    }

    std::string key = buildSortKey(entry.client.get(client::kName), company);
    entry.client.set(client::kSortKey, key);

    // The memo gets the same key even if it turns out blank; hasMemo decides at the end whether it
    // goes with the client.
    entry.memo.set(memo::kSortKey, key);
    bool lineFields = false;
    for (size_t n = 1; n <= memo::kLines; ++n) {
        ExchangeField f = ExchangeField(size_t(ExchangeField::MemoLine1) + n - 1);
        if (!values[f]) continue;
        std::string what;
        auto text = recordText(given(f), memo::line(n).length, what);
        if (!text) return bad(f, what);
        entry.memo.set(memo::line(n), *text);
        // Only a line with text counts, so empty MEMO-LINE columns may stand beside a MEMO value.
        lineFields = lineFields || !text->empty();
    }
    if (std::string_view whole = given(ExchangeField::Memo); !trimRight(whole).empty()) {
        if (lineFields) return bad(ExchangeField::Memo, "is given beside MEMO-LINE fields");
        std::string what;
        auto lines = memoTextLines(whole, what);
        if (!lines) return bad(ExchangeField::Memo, what);
        // memoTextLines returns as many lines as the text needs, so the limit has to be checked
        // here before any are stored.
        if (lines->size() > memo::kLines)
            return bad(ExchangeField::Memo, "does not fit the memo's eight lines of 60 characters");
        for (size_t n = 1; n <= lines->size(); ++n) entry.memo.set(memo::line(n), (*lines)[n - 1]);
    }
    // The test starts at the first memo line, past the key, which would otherwise make every memo
    // look filled.
    entry.hasMemo = !isBlank(entry.memo.bytes.substr(memo::line(1).offset));
    return entry;
}

}  // namespace meridock
