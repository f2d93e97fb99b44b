#include "io/import_source.h"

#include <algorithm>

#include "io/csv.h"
#include "io/phone_number.h"
#include "io/vcard.h"
#include "services/base/cp437.h"
#include "services/base/fixed_text.h"

namespace meridock {
namespace {

using F = ExchangeField;

std::vector<std::string> splitList(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (size_t begin = 0;;) {
        size_t end = text.find(separator, begin);
        parts.emplace_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) return parts;
        begin = end + 1;
    }
}

std::string trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Fields of the row joined with one space, leaving out empty ones.
std::string joined(const std::vector<std::string>& fields, const std::vector<size_t>& columns) {
    std::string text;
    for (size_t c : columns) {
        std::string part = trimmed(fields[c]);
        if (part.empty()) continue;
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

// A cell as the export wrote it, back to its value.
std::string cellValue(const std::string& cell) {
    if (std::optional<std::string> text = textCellValue(cell)) return *text;
    return unguardedCell(cell);
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The states (and the military post of Europe) whose ZIP codes begin with 0.
constexpr std::string_view kStatesOfZipsFromZero[] = {"AE", "CT", "MA", "ME", "NH", "NJ",
                                                      "NY", "PR", "RI", "VI", "VT"};

// A spreadsheet that took a ZIP or a birth date for a number dropped its
// leading zero.
void mendSpreadsheetDigits(SourceRow& row) {
    ImportedValues& v = row.values;
    if (v[F::Zip]) {
        std::string zip = trimmed(*v[F::Zip]);
        std::string_view five = std::string_view(zip).substr(0, zip.find('-'));
        bool plusFour = five.size() < zip.size() && zip.size() == five.size() + 5 && allDigits(zip.substr(five.size() + 1));
        if (five.size() == 4 && allDigits(five) && (plusFour || five.size() == zip.size())) {
            std::string state = upperAscii(trimmed(v[F::State].value_or("")));
            if (std::find(std::begin(kStatesOfZipsFromZero), std::end(kStatesOfZipsFromZero), state) !=
                std::end(kStatesOfZipsFromZero)) {
                v[F::Zip] = "0" + zip;
                row.notes.push_back("ZIP " + zip + " read as 0" + zip + " (a spreadsheet had dropped its leading 0)");
            } else {
                row.notes.push_back("ZIP " + zip + " has only 4 digits; kept as it is");
            }
        }
    }
    if (v[F::BirthDate]) {
        std::string date = trimmed(*v[F::BirthDate]);
        if (date.size() == 5 && allDigits(date)) {
            v[F::BirthDate] = "0" + date;
            row.notes.push_back("BIRTH-DATE " + date + " read as 0" + date +
                                " (a spreadsheet had dropped its leading 0)");
        }
    }
}

// The windows-1252 byte of a code point, when it has one (its 0x80-0x9F
// letters, and the Latin-1 range).
std::optional<unsigned char> windows1252Byte(char32_t c) {
    constexpr char32_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (unsigned i = 0; i < 32; ++i)
        if (kHigh[i] == c || c == 0x80 + i) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// UTF-8 text that a spreadsheet read as windows-1252 and saved again as
// UTF-8 ("ZoÃ«" for "Zoë"): the text it was, or nothing when it is not
// such text. Real names never hold "Ã" followed by a character of that set,
// so nothing else is taken for it.
std::optional<std::string> undoubledUtf8(std::string_view text) {
    std::string bytes;
    bool wide = false;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = text[i];
        size_t size = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (size == 0 || i + size > text.size()) return std::nullopt;
        char32_t c = size == 1 ? lead : lead & (0x7F >> size);
        for (size_t k = 1; k < size; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        std::optional<unsigned char> byte = windows1252Byte(c);
        if (!byte) return std::nullopt;
        wide = wide || *byte >= 0x80;
        bytes += char(*byte);
        i += size;
    }
    if (!wide) return std::nullopt;
    // The bytes must be UTF-8 themselves, with a character beyond ASCII.
    for (size_t i = 0; i < bytes.size();) {
        unsigned char lead = bytes[i];
        size_t size = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (size == 0 || i + size > bytes.size()) return std::nullopt;
        for (size_t k = 1; k < size; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return std::nullopt;
        i += size;
    }
    return bytes;
}

void mendDoubledUtf8(SourceRow& row) {
    std::string mended;
    for (size_t f = 0; f < kExchangeFieldCount; ++f) {
        std::optional<std::string>& value = row.values.values[f];
        if (!value) continue;
        if (std::optional<std::string> text = undoubledUtf8(*value)) {
            value = *text;
            mended += (mended.empty() ? "" : ", ") + std::string(fieldInfo(F(f)).name);
        }
    }
    if (!mended.empty())
        row.notes.push_back("accents of " + mended + " mended (a spreadsheet had read the UTF-8 text as Latin-1)");
}

// A telephone number longer than its field: in the form's form, or left out.
void fitPhone(SourceRow& row, F field) {
    std::optional<std::string>& value = row.values[field];
    if (!value || trimmed(*value).size() <= kPhoneFieldLength) return;
    std::string name(fieldInfo(field).name);
    std::optional<PhoneNumber> phone = formPhoneNumber(*value);
    if (!phone) {
        row.notes.push_back(name + " " + trimmed(*value) + " does not fit its " + std::to_string(kPhoneFieldLength) +
                            " characters; not kept");
        value = "";
        return;
    }
    if (!phone->extension.empty())
        row.notes.push_back(name + " " + phone->number + ": the extension " + phone->extension + " is not kept");
    value = phone->number;
}

}  // namespace

std::optional<std::string> CsvMapping::addMapping(std::string_view text) {
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) return "a mapping is FIELD=Column, not \"" + std::string(text) + "\"";
    auto field = fieldNamed(text.substr(0, eq));
    if (!field) return "\"" + std::string(text.substr(0, eq)) + "\" is not a field name";
    std::vector<std::string> columns;
    for (const std::string& column : splitList(text.substr(eq + 1), '+'))
        if (std::string name = trimmed(column); !name.empty()) columns.push_back(name);
    if (columns.empty()) return "the mapping of " + std::string(fieldInfo(*field).name) + " names no column";
    std::erase_if(byHeader, [&](const ByHeader& m) { return m.field == *field; });
    byHeader.push_back({*field, columns});
    return std::nullopt;
}

std::optional<std::string> CsvMapping::setColumns(std::string_view text) {
    std::vector<std::optional<ExchangeField>> fields;
    for (const std::string& name : splitList(text, ',')) {
        if (trimmed(name).empty()) {
            fields.push_back(std::nullopt);
            continue;
        }
        auto field = fieldNamed(name);
        if (!field) return "\"" + name + "\" is not a field name";
        fields.push_back(field);
    }
    byPosition = fields;
    return std::nullopt;
}

namespace {

// Rows of a CSV file mapped to fields as they are read.
class CsvSource : public ImportSource {
public:
    explicit CsvSource(std::string_view text) : reader_(text) {}

    // Reads the header row (when the mapping is by header) and sets the
    // columns of every field; the message when the mapping does not fit.
    std::optional<std::string> mapColumns(const CsvMapping& mapping) {
        columnsOf_.assign(kExchangeFieldCount, {});
        if (mapping.byPosition) {
            width_ = mapping.byPosition->size();
            for (size_t c = 0; c < width_; ++c)
                if (auto f = (*mapping.byPosition)[c]) columnsOf_[size_t(*f)].push_back(c);
        } else {
            // Rows that cannot be read before the header are reported in their place.
            CsvRow header;
            std::optional<CsvProblem> problem;
            bool found = false;
            while (!found && reader_.next(header, problem)) {
                if (problem)
                    early_.push_back(SourceProblem{problem->line, problem->message});
                else
                    found = true;
            }
            if (!found) return "the file has no header row";
            if (auto error = mapHeader(header.fields, mapping)) return error;
        }
        if (columnsOf_[size_t(F::Name)].empty()) return "no column gives the NAME (name one with --map NAME=Column)";
        return std::nullopt;
    }

    bool next(std::variant<SourceRow, SourceProblem>& item) override {
        if (nextEarly_ < early_.size()) {
            item = early_[nextEarly_++];
            return true;
        }
        std::optional<CsvProblem> problem;
        if (!reader_.next(row_, problem)) return false;
        if (problem) {
            item = SourceProblem{problem->line, problem->message};
            return true;
        }
        if (row_.fields.size() != width_) {
            item = SourceProblem{row_.line, "the row has " + std::to_string(row_.fields.size()) + " fields where " +
                                                std::to_string(width_) + " are expected"};
            return true;
        }
        SourceRow values{row_.line, {}, {}};
        cells_.clear();
        for (const std::string& field : row_.fields) cells_.push_back(cellValue(field));
        for (size_t f = 0; f < kExchangeFieldCount; ++f) {
            const std::vector<size_t>& columns = columnsOf_[f];
            if (columns.empty()) continue;
            // One column is taken as it stands; columns joined lose their outer spaces.
            values.values.values[f] = columns.size() == 1 ? cells_[columns[0]] : joined(cells_, columns);
        }
        mendDoubledUtf8(values);
        mendSpreadsheetDigits(values);
        for (F phone : {F::HomePhone, F::WorkPhone}) fitPhone(values, phone);
        item = std::move(values);
        return true;
    }

    size_t offset() const override { return reader_.offset(); }

private:
    std::optional<std::string> mapHeader(const std::vector<std::string>& header, const CsvMapping& mapping) {
        width_ = header.size();
        std::vector<bool> used(width_, false);
        for (const CsvMapping::ByHeader& m : mapping.byHeader) {
            for (const std::string& name : m.columns) {
                auto at = std::find_if(header.begin(), header.end(),
                                       [&](const std::string& h) { return trimmed(h) == name; });
                if (at == header.end())
                    return "the mapping of " + std::string(fieldInfo(m.field).name) + " names the column \"" +
                           name + "\", which the header does not have";
                columnsOf_[size_t(m.field)].push_back(size_t(at - header.begin()));
                used[size_t(at - header.begin())] = true;
            }
        }
        for (size_t c = 0; c < width_; ++c) {
            if (used[c]) continue;
            auto f = fieldNamed(header[c]);
            bool mapped = f && std::any_of(mapping.byHeader.begin(), mapping.byHeader.end(),
                                           [&](const CsvMapping::ByHeader& m) { return m.field == *f; });
            if (f && !mapped && !columnsOf_[size_t(*f)].empty())
                return "two columns are named " + std::string(fieldInfo(*f).name);
            if (f && !mapped)
                columnsOf_[size_t(*f)].push_back(c);
            else
                notes.push_back("the column \"" + header[c] + "\" is not used");
        }
        return std::nullopt;
    }

    CsvReader reader_;
    // For each field, the columns that fill it.
    std::vector<std::vector<size_t>> columnsOf_;
    size_t width_ = 0;
    std::vector<SourceProblem> early_;
    size_t nextEarly_ = 0;
    CsvRow row_;
    std::vector<std::string> cells_;
};

}  // namespace

std::unique_ptr<ImportSource> csvSource(std::string_view text, const CsvMapping& mapping, std::string& error) {
    auto source = std::make_unique<CsvSource>(text);
    if (auto problem = source->mapColumns(mapping)) {
        error = *problem;
        return nullptr;
    }
    return source;
}

namespace {

// The part of a vCard's formatted name that is the name itself: FN without
// the N prefix in front and the N suffix behind.
std::string nameFromFn(std::string fn, const std::string& prefix, const std::string& suffix) {
    if (!prefix.empty() && fn.starts_with(prefix + " ")) fn.erase(0, prefix.size() + 1);
    for (std::string tail : {", " + suffix, " " + suffix})
        if (!suffix.empty() && fn.ends_with(tail)) {
            fn.erase(fn.size() - tail.size());
            break;
        }
    return fn;
}

std::string component(const std::vector<std::string>& components, size_t n) {
    return n < components.size() ? components[n] : std::string();
}

// Listed values of a component ("a,b") joined with a space.
std::string listed(const std::string& value) {
    std::string out = value;
    std::replace(out.begin(), out.end(), ',', ' ');
    return trimmed(out);
}

const VcardProperty* chosenAddress(const Vcard& card, bool company) {
    std::vector<const VcardProperty*> addresses = card.all("ADR");
    if (addresses.empty()) return nullptr;
    for (const VcardProperty* a : addresses)
        if (a->hasType("pref") || a->hasParameter("PREF")) return a;
    for (const VcardProperty* a : addresses)
        if (a->hasType(company ? "work" : "home")) return a;
    return addresses.front();
}

// Properties read into fields, or with nothing in them for the client.
constexpr std::string_view kReadOrNotData[] = {
    "BEGIN", "END", "VERSION", "PRODID", "UID", "REV", "KIND", "FN", "N", "ORG", "TITLE", "ROLE", "ADR", "TEL",
    "EMAIL", "BDAY", "NOTE", "URL", "NICKNAME", "RELATED", "AGENT", "ANNIVERSARY", "LABEL", "SOURCE",
    "CLIENTPIDMAP", "NAME", "PROFILE", "SORT-STRING", "MAILER",
};

// A card's value that has no field, as a memo line "Label: value".
struct MemoExtra {
    std::string line;
    std::string why;  // for the note when it does not fit: empty, or what it is about
};

std::string phoneLabel(const VcardProperty& tel) {
    if (tel.hasType("cell") || tel.hasType("mobile")) return "Cell phone";
    if (tel.hasType("fax")) return "Fax";
    if (tel.hasType("pager")) return "Pager";
    if (tel.hasType("home")) return "Home phone";
    if (tel.hasType("work")) return "Work phone";
    return "Phone";
}

std::string addressText(const std::vector<std::string>& parts) {
    std::string text;
    auto add = [&](const std::string& part, std::string_view separator) {
        std::string piece = trimmed(part);
        if (piece.empty()) return;
        if (!text.empty()) text += separator;
        text += piece;
    };
    add(component(parts, 0), ", ");
    add(component(parts, 2), ", ");
    add(component(parts, 1), ", ");
    add(component(parts, 3), ", ");
    add(component(parts, 4), " ");
    add(component(parts, 5), " ");
    add(component(parts, 6), ", ");
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The NOTE text, its line ends made plain, with the extras after it while
// the memo has room; notes for what is left out.
std::string memoWithExtras(const std::string& noteText, const std::vector<MemoExtra>& extras,
                           std::vector<std::string>& notes) {
    std::string memo = noteText;
    std::erase(memo, '\r');
    while (!memo.empty() && (memo.back() == '\n' || memo.back() == ' ')) memo.pop_back();
    std::string problem;
    size_t used = 0;
    if (!memo.empty()) {
        std::optional<std::vector<std::string>> lines = memoTextLines(memo, problem);
        if (!lines) return memo;  // the import reports the character
        used = lines->size();
        if (used > memo::kLines) {
            std::string cut;
            for (size_t n = 0; n < lines->size(); ++n) {
                std::string line = cp437ToUtf8((*lines)[n]);
                if (n < memo::kLines)
                    memo = n == 0 ? line : memo + "\n" + line;
                else
                    cut += (cut.empty() ? "" : " / ") + line;
            }
            notes.push_back("NOTE lines past the memo's eighth not kept: " + cut);
            used = memo::kLines;
        }
    }
    for (const MemoExtra& extra : extras) {
        std::optional<std::vector<std::string>> lines = memoTextLines(extra.line, problem);
        if (!lines) {
            notes.push_back("not kept (a character code page 437 lacks): " + extra.line);
        } else if (used + lines->size() > memo::kLines) {
            notes.push_back("not kept (the memo is full): " + extra.line);
        } else {
            memo += (memo.empty() && used == 0 ? "" : "\n") + extra.line;
            used += lines->size();
            if (!extra.why.empty()) notes.push_back(extra.why + "; kept in the memo");
            continue;
        }
        if (!extra.why.empty()) notes.back() = extra.why + "; " + notes.back();
    }
    return memo;
}

SourceRow cardValues(const Vcard& card) {
    SourceRow row{card.line, {}, {}};
    ImportedValues& v = row.values;
    std::vector<MemoExtra> extras;
    auto text = [&](std::string_view name) -> std::optional<std::string> {
        const VcardProperty* p = card.first(name);
        return p ? std::optional<std::string>(vcardText(p->value)) : std::nullopt;
    };
    auto extra = [&](std::string_view label, const std::string& value, std::string why = {}) {
        std::string plain = trimmed(value);
        std::replace(plain.begin(), plain.end(), '\n', ' ');
        if (!plain.empty()) extras.push_back({std::string(label) + ": " + plain, std::move(why)});
    };

    std::vector<std::string> n;
    if (const VcardProperty* p = card.first("N")) n = vcardComponents(p->value);
    std::string family = listed(component(n, 0)), given = listed(component(n, 1));
    std::string additional = listed(component(n, 2)), prefix = listed(component(n, 3));
    std::string suffix = listed(component(n, 4));
    std::vector<std::string> orgParts;
    if (const VcardProperty* p = card.first("ORG")) orgParts = vcardComponents(p->value);
    std::string org = trimmed(component(orgParts, 0));
    std::optional<std::string> kind = text("KIND");
    bool company = (kind && trimmed(upperAscii(*kind)) == "ORG") ||
                   (!org.empty() && family.empty() && given.empty());

    std::optional<std::string> fn = text("FN");
    // Our own cards have the NAME as typed in FN; other programs put the
    // title and suffix into it as well.
    std::optional<std::string> product = text("PRODID");
    bool writtenByUs = product && *product == kProductId;
    if (company) {
        v[F::Name] = !org.empty() ? org : fn.value_or("");
        v[F::RecordType] = "CO";
        v[F::Title] = text("X-MERIDOCK-TITLE");
        v[F::Suffix] = text("X-MERIDOCK-SUFFIX");
        const VcardProperty* contact = nullptr;
        for (const VcardProperty* p : card.all("RELATED"))
            if (p->hasType("contact") && !contact) contact = p;
        if (!contact) contact = card.first("AGENT");
        if (contact) v[F::Contact] = vcardText(contact->value);
        std::string units;
        for (size_t i = 1; i < orgParts.size(); ++i)
            if (std::string unit = trimmed(orgParts[i]); !unit.empty()) units += (units.empty() ? "" : ", ") + unit;
        extra("Department", units);
        for (const VcardProperty* p : card.all("BDAY")) extra("Birthday", vcardText(p->value));
    } else {
        std::string name;
        if (fn && !trimmed(*fn).empty()) {
            name = writtenByUs ? *fn : nameFromFn(*fn, prefix, suffix);
        } else {
            for (const std::string& part : {given, additional, family})
                if (!part.empty()) name += (name.empty() ? "" : " ") + part;
        }
        v[F::Name] = name;
        v[F::Title] = prefix;
        v[F::Suffix] = suffix;
        v[F::RecordType] = text("X-MERIDOCK-RECORD-TYPE").value_or("");
        if (const VcardProperty* bday = card.first("BDAY")) {
            std::string value = vcardText(bday->value);
            std::string date = trimmed(value.substr(0, value.find('T')));
            std::optional<BirthDate> parsed = parseBirthDate(date);
            if (parsed && bday->hasParameter("X-MERIDOCK-CENTURY") && date.size() == 8) {
                // Our own guess at the century: the record did not know it.
                v[F::BirthDate] = date.substr(4, 4) + date.substr(2, 2);
            } else if (parsed) {
                v[F::BirthDate] = date;
            } else {
                extra("Birthday", value, "BDAY " + trimmed(value) + " is not a date");
            }
        }
        if (!orgParts.empty()) {
            std::string units;
            for (const std::string& part : orgParts)
                if (std::string unit = trimmed(part); !unit.empty()) units += (units.empty() ? "" : ", ") + unit;
            extra("Company", units);
        }
        for (const VcardProperty* p : card.all("RELATED")) extra("Related", vcardText(p->value));
    }
    for (const VcardProperty* p : card.all("TITLE")) extra("Job title", vcardText(p->value));
    for (const VcardProperty* p : card.all("ROLE")) extra("Role", vcardText(p->value));

    std::vector<const VcardProperty*> addresses = card.all("ADR");
    const VcardProperty* chosen = chosenAddress(card, company);
    if (chosen) {
        std::vector<std::string> parts = vcardComponents(chosen->value);
        std::string poBox = component(parts, 0), extended = component(parts, 1), street = component(parts, 2);
        if (size_t br = street.find('\n'); br != std::string::npos && extended.empty()) {
            extended = street.substr(br + 1);
            street.erase(br);
        }
        if (street.empty() && !poBox.empty()) std::swap(street, poBox);
        v[F::Address1] = street;
        v[F::Address2] = extended;
        v[F::City] = component(parts, 3);
        v[F::State] = component(parts, 4);
        v[F::Zip] = component(parts, 5);
        extra("Country", component(parts, 6));
    }
    for (const VcardProperty* a : addresses)
        if (a != chosen) extra("Other address", addressText(vcardComponents(a->value)));

    // Numbers into the fields by type, the rest into the memo.
    std::vector<const VcardProperty*> untyped;
    auto place = [&](F field, const VcardProperty& tel) {
        std::string given = trimmed(vcardText(tel.value));
        std::optional<PhoneNumber> phone = formPhoneNumber(given);
        std::string label = field == F::HomePhone ? "Home phone" : "Work phone";
        if (!phone) {
            if (given.starts_with("tel:")) given.erase(0, 4);
            extra(label, given, label + " " + given + " does not fit the form's " +
                                    std::to_string(kPhoneFieldLength) + " characters");
            return;
        }
        v[field] = phone->number;
        if (!phone->extension.empty()) extra(label, phone->number + " ext. " + phone->extension);
    };
    for (const VcardProperty* p : card.all("TEL")) {
        std::string label = phoneLabel(*p);
        if (label == "Home phone" && !v[F::HomePhone])
            place(F::HomePhone, *p);
        else if (label == "Work phone" && !v[F::WorkPhone])
            place(F::WorkPhone, *p);
        else if (label == "Phone")
            untyped.push_back(p);
        else
            extra(label, vcardText(p->value).starts_with("tel:") ? vcardText(p->value).substr(4) : vcardText(p->value));
    }
    for (const VcardProperty* p : untyped) {
        F first = company ? F::WorkPhone : F::HomePhone, second = company ? F::HomePhone : F::WorkPhone;
        if (!v[first])
            place(first, *p);
        else if (!v[second])
            place(second, *p);
        else
            extra("Phone", vcardText(p->value));
    }
    for (const VcardProperty* p : card.all("EMAIL")) extra("E-mail", vcardText(p->value));
    for (const VcardProperty* p : card.all("URL")) extra("Web", vcardText(p->value));
    for (const VcardProperty* p : card.all("NICKNAME")) extra("Nickname", vcardText(p->value));
    for (const VcardProperty* p : card.all("ANNIVERSARY")) extra("Anniversary", vcardText(p->value));

    std::vector<std::string> unread;
    for (const VcardProperty& p : card.properties) {
        bool known = std::find(std::begin(kReadOrNotData), std::end(kReadOrNotData), p.name) != std::end(kReadOrNotData);
        // Other programs' own properties are theirs; ours are read above.
        if (known || p.name.starts_with("X-")) continue;
        if (std::find(unread.begin(), unread.end(), p.name) == unread.end()) unread.push_back(p.name);
    }

    std::string note;
    for (const VcardProperty* p : card.all("NOTE")) note += (note.empty() ? "" : "\n") + vcardText(p->value);
    std::string memo = memoWithExtras(note, extras, row.notes);
    if (!memo.empty()) v[F::Memo] = memo;
    for (const std::string& name : unread) row.notes.push_back(name + " not kept (the record has no place for it)");
    v[F::SalutationName] = text("X-MERIDOCK-SALUTATION");
    v[F::Comment] = text("X-MERIDOCK-COMMENT");
    return row;
}

}  // namespace

namespace {

bool isEndLine(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (size_t dot = line.find('.'); dot != std::string_view::npos && dot < line.find(':'))
        line.remove_prefix(dot + 1);  // a group name
    return line.size() == 9 && upperAscii(line) == "END:VCARD";
}

// Cards of a vCard file, read a piece of the text at a time: each piece ends
// after a line END:VCARD that no folded line continues, so each holds whole
// cards and reads as it would within the whole file.
class VcardSource : public ImportSource {
public:
    explicit VcardSource(std::string_view text) : text_(text) {}

    bool next(std::variant<SourceRow, SourceProblem>& item) override {
        while (nextItem_ == items_.size()) {
            if (begin_ >= text_.size()) {
                noteVersions();
                return false;
            }
            readPiece();
        }
        item = std::move(items_[nextItem_++]);
        return true;
    }

    size_t offset() const override { return begin_; }

private:
    static constexpr size_t kPieceSize = 256 * 1024;

    void readPiece() {
        size_t end = begin_;
        int lines = 0;
        while (end < text_.size()) {
            size_t lineEnd = text_.find('\n', end);
            lineEnd = lineEnd == std::string_view::npos ? text_.size() : lineEnd + 1;
            std::string_view line = text_.substr(end, lineEnd - end);
            if (line.ends_with('\n')) line.remove_suffix(1);
            end = lineEnd;
            ++lines;
            bool continued = end < text_.size() && (text_[end] == ' ' || text_[end] == '\t');
            if (end - begin_ >= kPieceSize && isEndLine(line) && !continued) break;
        }
        VcardFile file = readVcards(text_.substr(begin_, end - begin_));
        items_.clear();
        nextItem_ = 0;
        for (const VcardProblem& p : file.problems) items_.push_back(SourceProblem{p.line + lineOffset_, p.message});
        for (const Vcard& card : file.cards) {
            const VcardProperty* version = card.first("VERSION");
            if (!version) ++withoutVersion_;
            else if (trimmed(version->value) == "2.1") ++version21_;
            SourceRow row = cardValues(card);
            row.line += lineOffset_;
            items_.push_back(std::move(row));
        }
        auto lineOf = [](const std::variant<SourceRow, SourceProblem>& item) {
            return std::visit([](const auto& i) { return i.line; }, item);
        };
        std::stable_sort(items_.begin(), items_.end(),
                         [&](const auto& a, const auto& b) { return lineOf(a) < lineOf(b); });
        lineOffset_ += lines;
        begin_ = end;
    }

    void noteVersions() {
        if (noted_) return;
        noted_ = true;
        auto cards = [](size_t n) { return std::to_string(n) + (n == 1 ? " card" : " cards"); };
        if (withoutVersion_ > 0) notes.push_back(cards(withoutVersion_) + " without a VERSION line read as vCard 3.0");
        if (version21_ > 0) notes.push_back(cards(version21_) + " of vCard 2.1 read as 3.0");
    }

    std::string_view text_;
    size_t begin_ = 0;
    int lineOffset_ = 0;
    std::vector<std::variant<SourceRow, SourceProblem>> items_;
    size_t nextItem_ = 0;
    size_t withoutVersion_ = 0, version21_ = 0;
    bool noted_ = false;
};

}  // namespace

std::unique_ptr<ImportSource> vcardSource(std::string_view text) { return std::make_unique<VcardSource>(text); }

}  // namespace meridock
