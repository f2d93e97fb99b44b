#include "io/export.h"

#include <algorithm>

#include "io/csv.h"
#include "io/vcard.h"

namespace meridock {
namespace {

using F = ExchangeField;

std::string value(const ClientEntry& entry, F field) { return exportedValue(entry, field); }

// The memo lines up to the last that is not blank, one text line each.
std::string memoText(const ClientEntry& entry) {
    std::vector<std::string> lines;
    for (size_t n = 0; n < memo::kLines; ++n) lines.push_back(value(entry, F(size_t(F::MemoLine1) + n)));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string text;
    for (size_t n = 0; n < lines.size(); ++n) text += (n ? "\n" : "") + lines[n];
    return text;
}

std::string bday(std::string_view digits, int thisYear) {
    if (digits.size() != 6 || digits == "000000") return {};
    int yy = (digits[4] - '0') * 10 + (digits[5] - '0');
    int century = thisYear / 100 * 100;
    int year = century + yy > thisYear ? century - 100 + yy : century + yy;
    return std::to_string(year) + std::string(digits.substr(0, 4));
}

void property(std::string& out, std::string_view nameAndParameters, std::string_view escapedValue) {
    out += vcardLine(std::string(nameAndParameters) + ":" + std::string(escapedValue));
}

}  // namespace

std::vector<ClientEntry> selectEntries(std::vector<ClientEntry> entries, ExportSelection selection) {
    if (selection == ExportSelection::All) return entries;
    bool companies = selection == ExportSelection::Companies;
    std::erase_if(entries, [&](const ClientEntry& e) { return e.client.isCompany() != companies; });
    return entries;
}

std::string exportCsv(const std::vector<ClientEntry>& entries) {
    std::vector<std::string> header;
    for (size_t f = 0; f < kExportedFieldCount; ++f) header.emplace_back(fieldInfo(F(f)).name);
    std::string out = csvRow(header);
    for (const ClientEntry& entry : entries) {
        std::vector<std::string> row;
        for (size_t f = 0; f < kExportedFieldCount; ++f) row.push_back(value(entry, F(f)));
        out += csvRow(row);
    }
    return out;
}

std::string exportVcards(const std::vector<ClientEntry>& entries, int thisYear) {
    std::string out;
    for (const ClientEntry& entry : entries) {
        const bool company = entry.client.isCompany();
        const std::string name = value(entry, F::Name);
        property(out, "BEGIN", "VCARD");
        property(out, "VERSION", "4.0");
        property(out, "PRODID", kProductId);
        if (company) property(out, "KIND", "org");
        property(out, "FN", vcardEscape(name));
        if (company) {
            property(out, "N", ";;;;");
            property(out, "ORG", vcardEscape(name));
            if (std::string contact = value(entry, F::Contact); !contact.empty())
                property(out, "RELATED;TYPE=contact;VALUE=text", vcardEscape(contact));
        } else {
            size_t end = name.find_last_not_of(' ');
            size_t space = name.rfind(' ', end);
            std::string surname = space == std::string::npos ? name : name.substr(space + 1);
            std::string given = space == std::string::npos ? "" : name.substr(0, space);
            while (!given.empty() && given.back() == ' ') given.pop_back();
            property(out, "N", vcardEscape(surname) + ";" + vcardEscape(given) + ";;" +
                                   vcardEscape(value(entry, F::Title)) + ";" +
                                   vcardEscape(value(entry, F::Suffix)));
        }
        std::string address = ";" + vcardEscape(value(entry, F::Address2)) + ";" +
                              vcardEscape(value(entry, F::Address1)) + ";" + vcardEscape(value(entry, F::City)) +
                              ";" + vcardEscape(value(entry, F::State)) + ";" + vcardEscape(value(entry, F::Zip)) +
                              ";";
        if (address != ";;;;;;") property(out, company ? "ADR;TYPE=work" : "ADR;TYPE=home", address);
        if (std::string phone = value(entry, F::HomePhone); !phone.empty())
            property(out, "TEL;TYPE=home", vcardEscape(phone));
        if (std::string phone = value(entry, F::WorkPhone); !phone.empty())
            property(out, "TEL;TYPE=work", vcardEscape(phone));
        if (!company)
            if (std::string date = bday(entry.client.get(client::kBirthDate), thisYear); !date.empty())
                property(out, "BDAY", date);
        if (std::string note = memoText(entry); !note.empty()) property(out, "NOTE", vcardEscape(note));
        if (std::string salutation = value(entry, F::SalutationName); !salutation.empty())
            property(out, "X-MERIDOCK-SALUTATION", vcardEscape(salutation));
        if (std::string comment = value(entry, F::Comment); !comment.empty())
            property(out, "X-MERIDOCK-COMMENT", vcardEscape(comment));
        // What a card has no place for: a company's TITLE and SUFFIX, and a
        // RECORD-TYPE other than "CO" or blank.
        if (company) {
            if (std::string title = value(entry, F::Title); !title.empty())
                property(out, "X-MERIDOCK-TITLE", vcardEscape(title));
            if (std::string suffix = value(entry, F::Suffix); !suffix.empty())
                property(out, "X-MERIDOCK-SUFFIX", vcardEscape(suffix));
        }
        if (std::string type = value(entry, F::RecordType); !type.empty() && type != "CO")
            property(out, "X-MERIDOCK-RECORD-TYPE", vcardEscape(type));
        property(out, "END", "VCARD");
    }
    return out;
}

}  // namespace meridock
