/*
 * Turns client entries into CSV or vCard text, after an optional filter by kind. Both writers read
 * fields through exportedValue, so conversion to UTF-8 and the display of control characters are
 * settled before any quoting or escaping. CSV then guards a cell against formulas, may wrap it as
 * text, and quotes it last in csvRow. vCard escapes each value separately, joins the parts, and
 * passes the finished line to vcardLine.
 */
#include "io/export.h"

#include <algorithm>

#include "io/card_uid.h"
#include "io/csv.h"
#include "io/vcard.h"

namespace meridock {
namespace {

using F = ExchangeField;

// The memo lines up to the last that is not blank, one text line each.
std::string memoText(const ClientEntry& entry, bool controlsVisible) {
    // The cast below counts up from MemoLine1, so the memo line fields must stay consecutive in
    // ExchangeField and in line order.
    std::vector<std::string> lines;
    for (size_t n = 0; n < memo::kLines; ++n)
        lines.push_back(exportedValue(entry, F(size_t(F::MemoLine1) + n), controlsVisible));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string text;
    // Blank lines at the start or in the middle are kept: the lines "" and "Fleet of 12 vans"
    // become a newline followed by the text, so an import can put them back in place.
    for (size_t n = 0; n < lines.size(); ++n) text += (n ? "\n" : "") + lines[n];
    return text;
}

// BDAY and its parameters, from BIRTH-DATE as exported: empty for none.
std::string bday(const std::string& date, int thisYear) {
    if (date.empty()) return {};
    if (date.starts_with("--")) return "BDAY:" + date;
    // The ten-character form is YYYY-MM-DD; dropping its dashes turns 1961-05-07 into 19610507.
    if (date.size() == 10) return "BDAY:" + date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
    if (date.size() != 6 || !std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    int yy = (date[4] - '0') * 10 + (date[5] - '0');
    int century = thisYear / 100 * 100;
    // Picks the latest year that is not after thisYear. With 2026, 61 would be 2061 and so becomes
    // 1961, while 25 gives 2025 and 26 gives 2026.
    int year = century + yy > thisYear ? century - 100 + yy : century + yy;
    return "BDAY;X-MERIDOCK-CENTURY=guessed:" + std::to_string(year) + date.substr(0, 4);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The value must be escaped by the caller. Escaping here would also change the semicolons that
// separate the parts of N and ADR.
void property(std::string& out, std::string_view nameAndParameters, std::string_view escapedValue) {
    out += vcardLine(std::string(nameAndParameters) + ":" + std::string(escapedValue));
}

}  // namespace

// The list is taken by value and filtered in place, so the caller's own list stays whole unless it
// is moved in.
std::vector<ClientEntry> selectEntries(std::vector<ClientEntry> entries, ExportSelection selection) {
    if (selection == ExportSelection::All) return entries;
    bool companies = selection == ExportSelection::Companies;
    std::erase_if(entries, [&](const ClientEntry& e) { return e.client.isCompany() != companies; });
    return entries;
}

std::string exportCsv(const std::vector<ClientEntry>& entries, const ExportOptions& options) {
    std::vector<std::string> header;
    // The header and the rows run over the same range of field numbers, which keeps names above
    // their columns. It needs the exported fields to be the first kExportedFieldCount values of
    // the enum.
    for (size_t f = 0; f < kExportedFieldCount; ++f) header.emplace_back(fieldInfo(F(f)).name);
    std::string out = options.forSpreadsheet ? std::string(kByteOrderMark) : std::string();
    out += csvRow(header);
    for (const ClientEntry& entry : entries) {
        std::vector<std::string> row;
        for (size_t f = 0; f < kExportedFieldCount; ++f) {
            std::string cell = exportedValue(entry, F(f), options.controlsVisible);
            std::string guarded = options.rawCells ? cell : guardedCell(cell);
            bool asText = options.forSpreadsheet && (F(f) == F::Zip || F(f) == F::BirthDate) && !cell.empty();
            // A cell that needed a guard keeps it and is not wrapped as well: "--0415" is written
            // with its apostrophe, while "050761" becomes ="050761". With rawCells the two strings
            // are equal, so ZIP and BIRTH-DATE are still wrapped when forSpreadsheet is set.
            row.push_back(asText && guarded == cell ? textCell(cell) : guarded);
        }
        out += csvRow(row);
    }
    return out;
}

std::string exportVcards(const std::vector<ClientEntry>& entries, int thisYear, const ExportOptions& options) {
    std::string out;
    for (const ClientEntry& entry : entries) {
        auto value = [&](F field) { return exportedValue(entry, field, options.controlsVisible); };
        const bool company = entry.client.isCompany();
        const std::string name = value(F::Name);
        property(out, "BEGIN", "VCARD");
        property(out, "VERSION", "4.0");
        property(out, "PRODID", kProductId);
        // The UID depends on the sort key alone, so other details can change without giving the
        // client a new one.
        property(out, "UID", cardUid(entry.client.sortKey()));
        if (company) property(out, "KIND", "org");
        property(out, "FN", vcardEscape(name));
        if (company) {
            property(out, "N", ";;;;");
            property(out, "ORG", vcardEscape(name));
            if (std::string contact = value(F::Contact); !contact.empty())
                property(out, "RELATED;TYPE=contact;VALUE=text", vcardEscape(contact));
        } else {
            size_t end = name.find_last_not_of(' ');
            // The search starts at the last character that is not a blank, so a trailing blank is
            // not taken for the gap before the surname. "John Q. Public" splits into "John Q." and
            // "Public"; a single word is all surname.
            size_t space = name.rfind(' ', end);
            std::string surname = space == std::string::npos ? name : name.substr(space + 1);
            std::string given = space == std::string::npos ? "" : name.substr(0, space);
            while (!given.empty() && given.back() == ' ') given.pop_back();
            property(out, "N", vcardEscape(surname) + ";" + vcardEscape(given) + ";;" +
                                   vcardEscape(value(F::Title)) + ";" +
                                   vcardEscape(value(F::Suffix)));
        }
        std::string address = ";" + vcardEscape(value(F::Address2)) + ";" +
                              vcardEscape(value(F::Address1)) + ";" + vcardEscape(value(F::City)) +
                              ";" + vcardEscape(value(F::State)) + ";" + vcardEscape(value(F::Zip)) +
                              ";";
        // Six bare semicolons mean that each part is empty. A semicolon inside a value is escaped
        // with a backslash, so real data cannot look like this.
        if (address != ";;;;;;") property(out, company ? "ADR;TYPE=work" : "ADR;TYPE=home", address);
        if (std::string phone = value(F::HomePhone); !phone.empty())
            property(out, "TEL;TYPE=home", vcardEscape(phone));
        if (std::string phone = value(F::WorkPhone); !phone.empty())
            property(out, "TEL;TYPE=work", vcardEscape(phone));
        // bday returns a whole line with its own parameters, which is why it goes straight to
        // vcardLine instead of through property.
        if (!company)
            if (std::string line = bday(value(F::BirthDate), thisYear); !line.empty()) out += vcardLine(line);
        if (std::string note = memoText(entry, options.controlsVisible); !note.empty())
            property(out, "NOTE", vcardEscape(note));
        if (std::string salutation = value(F::SalutationName); !salutation.empty())
            property(out, "X-MERIDOCK-SALUTATION", vcardEscape(salutation));
        if (std::string comment = value(F::Comment); !comment.empty())
            property(out, "X-MERIDOCK-COMMENT", vcardEscape(comment));
        // What a card has no place for: a company's TITLE and SUFFIX.
        if (company) {
            if (std::string title = value(F::Title); !title.empty())
                property(out, "X-MERIDOCK-TITLE", vcardEscape(title));
            if (std::string suffix = value(F::Suffix); !suffix.empty())
                property(out, "X-MERIDOCK-SUFFIX", vcardEscape(suffix));
        }
        property(out, "END", "VCARD");
    }
    return out;
}

}  // namespace meridock
