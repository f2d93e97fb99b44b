#pragma once
#include <string>
#include <string_view>

#include "services/base/fixed_text.h"

namespace meridock {

// A span of a fixed record: 0-based offset and length.
struct FieldSpan {
    size_t offset;
    size_t length;
};

// The client record: 260 characters, prime key SORT-KEY (positions 1-20).
namespace client {
constexpr size_t kLength = 260;
constexpr FieldSpan kSortKey{0, 20};
constexpr FieldSpan kTitle{20, 10};
constexpr FieldSpan kName{30, 30};
constexpr FieldSpan kSuffix{60, 12};
constexpr FieldSpan kSalutationName{72, 20};
constexpr FieldSpan kAddress1{92, 30};
constexpr FieldSpan kAddress2{122, 30};
constexpr FieldSpan kCity{152, 20};
constexpr FieldSpan kState{172, 2};
constexpr FieldSpan kZip{174, 10};
constexpr FieldSpan kHomePhone{184, 12};
constexpr FieldSpan kWorkPhone{196, 12};
constexpr FieldSpan kComment{208, 30};
constexpr FieldSpan kBirthDate{238, 6};  // individuals: MMDDYY
// Individuals: BIRTH-DATE's year in full when it is known (four digits ending
// in YY), "----" for a birthday without a year, blank when not known. The
// client form leaves these positions as they are.
constexpr FieldSpan kBirthYearInFull{244, 4};
constexpr FieldSpan kContact{238, 20};   // companies
constexpr FieldSpan kRecordType{258, 2};  // "CO" for a company
}  // namespace client

// The memo record: 500 characters, SORT-KEY and eight lines of 60.
namespace memo {
constexpr size_t kLength = 500;
constexpr size_t kLines = 8;
constexpr FieldSpan kSortKey{0, 20};
constexpr FieldSpan line(size_t n) { return {20 + 60 * (n - 1), 60}; }  // n = 1..8
}  // namespace memo

// A typed view over a fixed record held as bytes.
template <size_t Length>
struct FixedRecord {
    std::string bytes = std::string(Length, ' ');

    std::string_view get(FieldSpan f) const {
        return std::string_view(bytes).substr(f.offset, f.length);
    }
    // Stores the value left-aligned, cut or filled with spaces to the field.
    void set(FieldSpan f, std::string_view value) {
        bytes.replace(f.offset, f.length, padRight(value, f.length));
    }
    void clear() { bytes.assign(Length, ' '); }
    friend bool operator==(const FixedRecord&, const FixedRecord&) = default;
};

struct ClientRecord : FixedRecord<client::kLength> {
    bool isCompany() const { return get(client::kRecordType) == "CO"; }
    std::string_view sortKey() const { return get(client::kSortKey); }
};

struct MemoRecord : FixedRecord<memo::kLength> {};

}  // namespace meridock
