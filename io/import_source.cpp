#include "io/import_source.h"

#include <algorithm>

#include "io/csv.h"
#include "io/vcard.h"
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

std::optional<ImportSource> csvSource(std::string_view text, const CsvMapping& mapping, std::string& error) {
    CsvTable table = readCsv(text);
    ImportSource source;
    for (const CsvProblem& p : table.problems) source.problems.push_back({p.line, p.message});

    // For each field, the columns that fill it.
    std::vector<std::vector<size_t>> columnsOf(kExchangeFieldCount);
    size_t width = 0;
    size_t firstRow = 0;
    if (mapping.byPosition) {
        width = mapping.byPosition->size();
        for (size_t c = 0; c < width; ++c)
            if (auto f = (*mapping.byPosition)[c]) columnsOf[size_t(*f)].push_back(c);
    } else {
        if (table.rows.empty()) {
            error = "the file has no header row";
            return std::nullopt;
        }
        const std::vector<std::string>& header = table.rows[0].fields;
        width = header.size();
        firstRow = 1;
        std::vector<bool> used(width, false);
        for (const CsvMapping::ByHeader& m : mapping.byHeader) {
            for (const std::string& name : m.columns) {
                auto at = std::find_if(header.begin(), header.end(),
                                       [&](const std::string& h) { return trimmed(h) == name; });
                if (at == header.end()) {
                    error = "the mapping of " + std::string(fieldInfo(m.field).name) + " names the column \"" +
                            name + "\", which the header does not have";
                    return std::nullopt;
                }
                columnsOf[size_t(m.field)].push_back(size_t(at - header.begin()));
                used[size_t(at - header.begin())] = true;
            }
        }
        for (size_t c = 0; c < width; ++c) {
            if (used[c]) continue;
            auto f = fieldNamed(header[c]);
            bool mapped = f && std::any_of(mapping.byHeader.begin(), mapping.byHeader.end(),
                                           [&](const CsvMapping::ByHeader& m) { return m.field == *f; });
            if (f && !mapped && !columnsOf[size_t(*f)].empty()) {
                error = "two columns are named " + std::string(fieldInfo(*f).name);
                return std::nullopt;
            }
            if (f && !mapped)
                columnsOf[size_t(*f)].push_back(c);
            else
                source.notes.push_back("the column \"" + header[c] + "\" is not used");
        }
    }
    if (columnsOf[size_t(F::Name)].empty()) {
        error = "no column gives the NAME (name one with --map NAME=Column)";
        return std::nullopt;
    }

    for (size_t r = firstRow; r < table.rows.size(); ++r) {
        const CsvRow& row = table.rows[r];
        if (row.fields.size() != width) {
            source.problems.push_back({row.line, "the row has " + std::to_string(row.fields.size()) +
                                                     " fields where " + std::to_string(width) +
                                                     " are expected"});
            continue;
        }
        SourceRow values{row.line, {}};
        for (size_t f = 0; f < kExchangeFieldCount; ++f) {
            const std::vector<size_t>& columns = columnsOf[f];
            if (columns.empty()) continue;
            // One column is taken as it stands; columns joined lose their outer spaces.
            values.values.values[f] = columns.size() == 1 ? row.fields[columns[0]] : joined(row.fields, columns);
        }
        source.rows.push_back(std::move(values));
    }
    // Problems and rows in the order of the file.
    std::sort(source.problems.begin(), source.problems.end(),
              [](const SourceProblem& a, const SourceProblem& b) { return a.line < b.line; });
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

SourceRow cardValues(const Vcard& card) {
    SourceRow row{card.line, {}};
    ImportedValues& v = row.values;
    auto text = [&](std::string_view name) -> std::optional<std::string> {
        const VcardProperty* p = card.first(name);
        return p ? std::optional<std::string>(vcardText(p->value)) : std::nullopt;
    };

    std::vector<std::string> n;
    if (const VcardProperty* p = card.first("N")) n = vcardComponents(p->value);
    std::string family = listed(component(n, 0)), given = listed(component(n, 1));
    std::string additional = listed(component(n, 2)), prefix = listed(component(n, 3));
    std::string suffix = listed(component(n, 4));
    std::string org;
    if (const VcardProperty* p = card.first("ORG")) org = trimmed(component(vcardComponents(p->value), 0));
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
        if (std::optional<std::string> bday = text("BDAY")) {
            std::string date = trimmed(bday->substr(0, bday->find('T')));
            v[F::BirthDate] = date;
        }
    }

    if (const VcardProperty* a = chosenAddress(card, company)) {
        std::vector<std::string> parts = vcardComponents(a->value);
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
    }

    std::vector<std::string> others;
    for (const VcardProperty* p : card.all("TEL")) {
        std::string number = trimmed(vcardText(p->value));
        if (number.starts_with("tel:")) number.erase(0, 4);
        if (p->hasType("home") && !v[F::HomePhone])
            v[F::HomePhone] = number;
        else if (p->hasType("work") && !v[F::WorkPhone])
            v[F::WorkPhone] = number;
        else
            others.push_back(number);
    }
    for (const std::string& number : others) {
        F first = company ? F::WorkPhone : F::HomePhone, second = company ? F::HomePhone : F::WorkPhone;
        if (!v[first])
            v[first] = number;
        else if (!v[second])
            v[second] = number;
    }

    std::string note;
    for (const VcardProperty* p : card.all("NOTE")) note += (note.empty() ? "" : "\n") + vcardText(p->value);
    if (!note.empty()) v[F::Memo] = note;
    v[F::SalutationName] = text("X-MERIDOCK-SALUTATION");
    v[F::Comment] = text("X-MERIDOCK-COMMENT");
    return row;
}

}  // namespace

ImportSource vcardSource(std::string_view text) {
    VcardFile file = readVcards(text);
    ImportSource source;
    for (const VcardProblem& p : file.problems) source.problems.push_back({p.line, p.message});
    for (const Vcard& card : file.cards) source.rows.push_back(cardValues(card));
    return source;
}

}  // namespace meridock
