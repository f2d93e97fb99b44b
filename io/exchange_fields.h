#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "office/client_record.h"

namespace meridock {

// The fields of a client and its memo as the exchange files (CSV, vCard)
// name them, in the order of the client record and then the memo lines.
enum class ExchangeField {
    SortKey, Title, Name, Suffix, SalutationName, Address1, Address2, City, State, Zip,
    HomePhone, WorkPhone, Comment, BirthDate, Contact, RecordType,
    MemoLine1, MemoLine2, MemoLine3, MemoLine4, MemoLine5, MemoLine6, MemoLine7, MemoLine8,
    // Import only: the whole memo as one text, its lines separated by line
    // breaks, long lines wrapped at 60 characters.
    Memo,
};
constexpr size_t kExchangeFieldCount = size_t(ExchangeField::Memo) + 1;
// The fields an export writes: all but the memo as one text.
constexpr size_t kExportedFieldCount = size_t(ExchangeField::Memo);

struct ExchangeFieldInfo {
    std::string_view name;  // header name: "SORT-KEY", "MEMO-LINE-1", ...
    FieldSpan span;         // in the client record, or in the memo record
    bool inMemo;
};
const ExchangeFieldInfo& fieldInfo(ExchangeField field);

// The field a header or mapping name stands for. Case, spaces, hyphens and
// underscores do not matter: "Sort Key", "sort_key" and "SORT-KEY" are one.
std::optional<ExchangeField> fieldNamed(std::string_view name);

// A client and its memo as they travel between the files and an exchange file.
struct ClientEntry {
    ClientRecord client;
    MemoRecord memo;
    bool hasMemo = false;  // a memo record goes with the client
};

// The value of a field for an export: UTF-8, trailing spaces dropped. An
// individual has no CONTACT and a company no BIRTH-DATE (they share positions).
// BIRTH-DATE is "YYYY-MM-DD" when the record holds the year in full, "--MMDD"
// for a birthday without a year, MMDDYY when the century is not known, and
// empty for none ("000000"). RECORD-TYPE is "CO" or empty. Control characters stay as they are, or become
// the PC's glyphs with `controlsVisible` (for a terminal).
std::string exportedValue(const ClientEntry& entry, ExchangeField field, bool controlsVisible = false);

// Values of an imported row or card, UTF-8 as read; a field not given is empty.
struct ImportedValues {
    std::array<std::optional<std::string>, kExchangeFieldCount> values;
    std::optional<std::string>& operator[](ExchangeField f) { return values[size_t(f)]; }
    const std::optional<std::string>& operator[](ExchangeField f) const { return values[size_t(f)]; }
};

enum class DefaultKind { Individual, Company };

// Builds the client and its memo from imported values: text made code page
// 437 and checked against each field's length, the birth date taken in any of
// the usual spellings and stored as MMDDYY (with its year in full when given),
// SORT-KEY built from NAME by the form's rule (a SORT-KEY value is not used).
// The kind is RECORD-TYPE's when it is given ("CO" a company, empty an
// individual, in any case; any other value is refused), else the default.
// The memo has the client's key. On a bad value: no entry, and `problem` says
// what is wrong.
std::optional<ClientEntry> buildEntry(const ImportedValues& values, DefaultKind kind,
                                      std::string& problem);

// A birth date as an individual's record holds it: BIRTH-DATE and the year in
// full (see client::kBirthYearInFull).
struct BirthDate {
    std::string digits;      // MMDDYY; "000000" for no date
    std::string yearInFull;  // "1925", "----" (no year: YY is 00) or empty (not known)
    friend bool operator==(const BirthDate&, const BirthDate&) = default;
};
// The birth date written "MMDDYY", "M/D/YY" (century not known), "M/D/YYYY",
// "YYYY-MM-DD", "YYYYMMDD" (year known), "--MMDD" or "--MM-DD" (no year);
// "000000" is no date. Empty when it is none of these or not a date of the
// calendar.
std::optional<BirthDate> parseBirthDate(std::string_view text);

// The year of an individual's birth date when the record holds it in full
// and it still agrees with BIRTH-DATE's YY (the form may have changed it).
std::optional<int> birthYearInFull(const ClientRecord& client);
// Whether the birthday was given without a year.
bool birthdayWithoutYear(const ClientRecord& client);

// A memo given as one text, as the lines of at most 60 characters it fills:
// its own line breaks kept, a longer line wrapped between words. Empty, with
// `problem` set, when a character does not fit code page 437 (any number of
// lines is returned; the memo holds eight).
std::optional<std::vector<std::string>> memoTextLines(std::string_view utf8, std::string& problem);

}  // namespace meridock
