/*
 * Finds clients that are probably entered twice and prints them as a report. findDuplicates makes
 * one pass over the entries, filing each client's index under normalized keys in one map per
 * reason, then turns every key with two or more clients into a group. duplicateReport formats
 * those groups without looking at the entries again. The row order of kReasons, the map index and
 * the values of Reason must agree, since both functions index by them.
 */
#include "io/duplicates.h"

#include <cctype>
#include <map>

#include "services/base/cp437.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

using Reason = DuplicateGroup::Reason;

constexpr size_t kZipDigits = 5;
constexpr size_t kFewestPhoneDigits = 7;
constexpr size_t kMostPhoneDigits = 10;

struct ReasonText {
    Reason reason;
    const char* heading;
};
constexpr ReasonText kReasons[] = {
    {Reason::SurnameAndZip, "Same surname and zip"},
    {Reason::Telephone, "Same telephone"},
    {Reason::Name, "Same name but for case, spacing or punctuation"},
};

std::string text(std::string_view field) { return std::string(trimRight(field)); }

std::string zipOf(const ClientRecord& c) {
    std::string zip = text(c.get(client::kZip));
    while (!zip.empty() && zip.front() == ' ') zip.erase(0, 1);
    // "44001-2345" and "44001" both give 44001. A zip that starts with a letter, or has fewer than
    // five digits, is compared as written, in capitals; a blank one gives an empty key, which the
    // caller skips.
    std::string digits;
    for (char ch : zip)
        if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
    if (digits.size() >= kZipDigits && std::isdigit(static_cast<unsigned char>(zip[0])))
        return digits.substr(0, kZipDigits);
    return upperAscii(zip);
}

std::string phoneDigits(std::string_view phone) {
    std::string digits;
    for (char ch : phone)
        if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
    if (digits.size() < kFewestPhoneDigits) return {};
    // The extra digits are dropped from the front, so 1-216-555-0199 matches (216) 555-0199.
    if (digits.size() > kMostPhoneDigits) digits.erase(0, digits.size() - kMostPhoneDigits);
    return digits;
}

std::string nameCore(const ClientRecord& c) {
    std::string_view name = c.get(client::kName);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    // The space is part of the comparison, so a name such as "Theodore" keeps its first letters.
    if (c.isCompany() && upperAscii(name.substr(0, std::min<size_t>(4, name.size()))) == "THE ")
        name.remove_prefix(4);
    std::string core;
    // Bytes from 0x80 up are kept as they are, since code page 437 has its accented letters there;
    // only a to z are capitalized.
    for (unsigned char ch : name)
        if (std::isalnum(ch) || ch >= 0x80) core += char(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    return core;
}

std::string clientLine(const ClientRecord& c) {
    std::string phones;
    if (!isBlank(c.get(client::kHomePhone))) phones += "H: " + text(c.get(client::kHomePhone));
    if (!isBlank(c.get(client::kWorkPhone)))
        phones += (phones.empty() ? "W: " : "  W: ") + text(c.get(client::kWorkPhone));
    // Key, name and zip keep their padding, which lines up the columns; only the end of the whole
    // line is trimmed.
    std::string line = "  " + std::string(c.sortKey()) + "  " + std::string(c.get(client::kName)) + "  " +
                       std::string(c.get(client::kZip)) + "  " + phones;
    return cp437ToUtf8(trimRight(line), true) + "\n";  // a report: control characters shown, never sent
}

}  // namespace

std::vector<DuplicateGroup> findDuplicates(const std::vector<ClientEntry>& entries) {
    // What is shared -> the clients that share it (by index), per reason.
    std::map<std::string, std::vector<size_t>> byReason[3];
    for (size_t i = 0; i < entries.size(); ++i) {
        const ClientRecord& c = entries[i].client;
        if (isBlank(c.get(client::kName))) continue;
        if (!c.isCompany()) {
            std::string key(c.sortKey());
            // With no space in the key, find returns npos and the whole key is the surname.
            std::string surname = key.substr(0, key.find(' '));
            std::string zip = zipOf(c);
            if (!zip.empty()) byReason[0][surname + " " + zip].push_back(i);
        }
        std::string home = phoneDigits(c.get(client::kHomePhone));
        std::string work = phoneDigits(c.get(client::kWorkPhone));
        if (!home.empty()) byReason[1][home].push_back(i);
        // Without the second test, a client with one number in both fields would form a group with
        // itself.
        if (!work.empty() && work != home) byReason[1][work].push_back(i);
        if (std::string core = nameCore(c); !core.empty()) byReason[2][core].push_back(i);
    }
    std::vector<DuplicateGroup> groups;
    for (size_t r = 0; r < 3; ++r) {
        // The map yields keys in byte order, and indexes were added in entry order, so members
        // keep the order of the input.
        for (const auto& [shared, members] : byReason[r]) {
            if (members.size() < 2) continue;
            DuplicateGroup group{kReasons[r].reason, cp437ToUtf8(shared, true), {}};
            for (size_t i : members) group.clients.push_back(entries[i].client);
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

std::string duplicateReport(const std::vector<DuplicateGroup>& groups) {
    std::string out;
    for (const DuplicateGroup& group : groups) {
        out += std::string(kReasons[size_t(group.reason)].heading) + ": " + group.shared + "\n";
        for (const ClientRecord& c : group.clients) out += clientLine(c);
    }
    if (groups.empty()) return "No probable duplicates.\n";
    out += std::to_string(groups.size()) + (groups.size() == 1 ? " group" : " groups") +
           " of probable duplicates.\n";
    return out;
}

}  // namespace meridock
