#pragma once
// Records of the record-file tests: client-sized, keyed by their first 20
// bytes.
#include <string>
#include <string_view>

namespace meridock::testing {

constexpr size_t kRecordLength = 260;

// The key padded to 20, then the body, padded to the record's length.
inline std::string record(std::string_view key, std::string_view body = "") {
    std::string out(key);
    out.resize(20, ' ');
    out += body;
    out.resize(kRecordLength, ' ');
    return out;
}

// The key of a record, without its padding.
inline std::string keyOf(const std::string& rec) { return rec.substr(0, rec.find_last_not_of(' ', 19) + 1); }

}  // namespace meridock::testing
