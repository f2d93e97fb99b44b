/*
 * Reads vCard text into cards and problems, and offers the helpers that take values apart and
 * write lines. Reading goes in stages: physical lines are unfolded, each logical line is split
 * into name, parameters and raw value, and readVcards gathers the properties between BEGIN and
 * END. Values are turned into UTF-8 only when a card ends, and stay escaped even then, so a caller
 * passes them to vcardComponents or vcardText. Writing runs the other way: vcardEscape on the
 * text, then vcardLine on the finished line.
 */
#include "io/vcard.h"

#include <algorithm>
#include <optional>

#include "services/base/fixed_text.h"

namespace meridock {
namespace {

constexpr size_t kFoldAt = 75;

// Changes only A to Z; bytes of 0x80 and above pass unaltered, so UTF-8 text stays whole.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

// A quoted-printable value (vCard 2.1) that ends in "=" goes on on the next
// line, which does not begin with a space.
bool continuesQuotedPrintable(const std::string& line) {
    // The encoding is looked for only before the first colon. A value that merely ends in "=",
    // such as base64 data or a web address, does not swallow the next line.
    size_t colon = line.find(':');
    return line.ends_with('=') && colon != std::string::npos &&
           upperAscii(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// `line` is the number, from 1, of the first physical line that went into `text`; problems are
// reported by it.
struct Unfolded {
    int line;
    std::string text;
};

// Physical lines joined where a line begins with a space or a tab.
std::vector<Unfolded> unfold(std::string_view text) {
    // A byte order mark would become part of the first name, and BEGIN would not be recognized.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<Unfolded> lines;
    int number = 0;
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Blank lines count too, though they are dropped below, so the numbers match what an
        // editor shows.
        ++number;
        begin = end + 1;
        // Tested before the folding rule, so that a space at the start of a quoted-printable
        // continuation is kept. The joined text is looked at again for the next line, so a value
        // may run over many lines.
        if (!lines.empty() && continuesQuotedPrintable(lines.back().text)) {
            lines.back().text.pop_back();  // the soft line break
            lines.back().text.append(line);
        } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            // Only one space or tab belongs to the fold: "Lake" and " view" join to "Lakeview".
            lines.back().text.append(line.substr(1));
        } else if (!line.empty()) {
            lines.push_back({number, std::string(line)});
        }
    }
    return lines;
}

// Splits "group.NAME;P=a,b;Q:value"; false when there is no colon or name.
bool parseLine(const Unfolded& in, VcardProperty& property) {
    const std::string& text = in.text;
    property.line = in.line;
    size_t i = 0;
    auto nameEnd = [&](size_t from) {
        return std::find_if(text.begin() + long(from), text.end(),
                            [](char c) { return c == ';' || c == ':'; }) - text.begin();
    };
    size_t end = size_t(nameEnd(0));
    std::string name = text.substr(0, end);
    // "item1.TEL" becomes "TEL". The test for an empty name comes after this, so a group with no
    // name behind it is refused too.
    if (size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    if (name.empty() || end == text.size()) return false;
    property.name = upperAscii(name);
    i = end;
    while (i < text.size() && text[i] == ';') {
        ++i;
        VcardParameter parameter;
        size_t eq = i;
        while (eq < text.size() && text[eq] != '=' && text[eq] != ';' && text[eq] != ':') ++eq;
        if (eq < text.size() && text[eq] == '=') {
            parameter.name = upperAscii(text.substr(i, eq - i));
            i = eq + 1;
            std::string value;
            bool quoted = false;
            // Quotes are dropped, but commas, semicolons and colons between them stay in the
            // value. A comma stores a value and goes on; a semicolon or colon stores the last one
            // and stops with `i` on it, for the outer loop to see. "TYPE=work,pref:" thus gives
            // "work" and "pref".
            for (; i < text.size(); ++i) {
                char c = text[i];
                if (c == '"') {
                    quoted = !quoted;
                } else if (!quoted && (c == ',' || c == ';' || c == ':')) {
                    parameter.values.push_back(lowerAscii(value));
                    value.clear();
                    if (c != ',') break;
                } else {
                    value += c;
                }
            }
            // The text ran out before a delimiter outside quotes, so there is no colon to begin a
            // value.
            if (i >= text.size()) return false;
        } else {
            // vCard 3.0 allows a bare type: "TEL;HOME;VOICE:..."
            parameter.name = "TYPE";
            parameter.values.push_back(lowerAscii(text.substr(i, eq - i)));
            i = eq;
            if (i >= text.size()) return false;
        }
        property.parameters.push_back(std::move(parameter));
    }
    if (i >= text.size() || text[i] != ':') return false;
    // Later colons belong to the value, as in a web address.
    property.value = text.substr(i + 1);
    return true;
}

// Checks that lead bytes are followed by the right number of continuation bytes. Latin-1
// "Ren\xE9e" fails: 0xE9 announces three bytes and only two are left.
bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = text[i];
        size_t size = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (size == 0 || i + size > text.size()) return false;
        for (size_t k = 1; k < size; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += size;
    }
    return true;
}

// Latin-1 bytes as UTF-8.
std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out += char(b);
        } else {
            // A byte splits into its top two and low six bits: 0xE9 becomes 0xC3 0xA9.
            out += char(0xC0 | b >> 6);
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// "=C3" becomes the one byte 0xC3. An "=" without two hexadecimal digits after it stays as it is.
std::string quotedPrintable(std::string_view value) {
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size() && digit(value[i + 1]) >= 0 && digit(value[i + 2]) >= 0) {
            out += char(digit(value[i + 1]) << 4 | digit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// A value as UTF-8 text: quoted-printable decoded (ENCODING=QUOTED-PRINTABLE,
// or the bare word in 2.1), bytes of another character set (CHARSET=, or
// bytes that are not UTF-8) taken as Latin-1.
void decodeValue(VcardProperty& property) {
    bool encoded = property.hasType("quoted-printable");
    std::string charset;
    for (const VcardParameter& p : property.parameters) {
        if (p.name == "ENCODING" && !p.values.empty() && p.values[0] == "quoted-printable") encoded = true;
        if (p.name == "CHARSET" && !p.values.empty()) charset = p.values[0];
    }
    // This must come before the character set is dealt with, since CHARSET describes the decoded
    // bytes. The names compared here are in lower case because parseLine stored them so.
    if (encoded) property.value = quotedPrintable(property.value);
    bool utf8 = charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii";
    // Bytes that are not UTF-8 are converted even when the card names UTF-8.
    if (!utf8 || !isUtf8(property.value)) property.value = latin1ToUtf8(property.value);
}

}  // namespace

bool VcardProperty::hasType(std::string_view type) const {
    for (const VcardParameter& p : parameters)
        if (p.name == "TYPE" && std::find(p.values.begin(), p.values.end(), lowerAscii(type)) != p.values.end())
            return true;
    return false;
}

bool VcardProperty::hasParameter(std::string_view name) const {
    return std::any_of(parameters.begin(), parameters.end(),
                       [&](const VcardParameter& p) { return p.name == upperAscii(name); });
}

// `name` must be in capitals, as parseLine stores names. The pointer leads into this card and
// lasts only while `properties` is unchanged; null means there is no such property.
const VcardProperty* Vcard::first(std::string_view name) const {
    for (const VcardProperty& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

std::vector<const VcardProperty*> Vcard::all(std::string_view name) const {
    std::vector<const VcardProperty*> found;
    for (const VcardProperty& p : properties)
        if (p.name == name) found.push_back(&p);
    return found;
}

// `card` is set while a card is open, and `problem` keeps the first reason to leave it out. A bad
// card is still read to its END, so that its remaining lines are not reported as strays and the
// next card starts afresh.
VcardFile readVcards(std::string_view text) {
    VcardFile file;
    std::optional<Vcard> card;
    std::string problem;
    for (const Unfolded& line : unfold(text)) {
        VcardProperty property;
        bool parsed = parseLine(line, property);
        bool begins = parsed && property.name == "BEGIN" && upperAscii(property.value) == "VCARD";
        bool ends = parsed && property.name == "END" && upperAscii(property.value) == "VCARD";
        if (begins) {
            // A BEGIN inside an open card gives up the open one, reported by its own first line,
            // and starts anew.
            if (card) file.problems.push_back({card->line, "a card without END:VCARD"});
            card = Vcard{line.line, {}};
            problem.clear();
            continue;
        }
        if (!card) {
            if (!std::all_of(line.text.begin(), line.text.end(), [](char c) { return c == ' ' || c == '\t'; }))
                file.problems.push_back({line.line, "a line outside BEGIN:VCARD and END:VCARD"});
            continue;
        }
        if (ends) {
            // Cards without a VERSION line (and 2.1 cards) are common; both
            // read as 3.0 does.
            const VcardProperty* version = card->first("VERSION");
            // An unreadable line found earlier takes precedence over the version as the reason
            // reported.
            if (problem.empty() && version && version->value != "2.1" && version->value != "3.0" &&
                version->value != "4.0")
                problem = "vCard version " + version->value + " is not read (2.1, 3.0 and 4.0 are)";
            for (VcardProperty& p : card->properties) decodeValue(p);
            if (problem.empty())
                file.cards.push_back(std::move(*card));
            else
                file.problems.push_back({card->line, problem});
            // Moving from the card leaves the optional set; without the reset, later lines would
            // be added to a finished card.
            card.reset();
            continue;
        }
        if (!parsed) {
            if (problem.empty()) problem = "line " + std::to_string(line.line) + " is not a vCard property";
            continue;
        }
        card->properties.push_back(std::move(property));
    }
    if (card) file.problems.push_back({card->line, "a card without END:VCARD"});
    return file;
}

// Needs the value still escaped: after unescaping, the semicolon of "x\;y" would split it. There
// is one component more than there are unescaped semicolons, so an empty value gives one empty
// component.
std::vector<std::string> vcardComponents(std::string_view value) {
    std::vector<std::string> components(1);
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            components.back() += next == 'n' || next == 'N' ? '\n' : next;
        } else if (c == ';') {
            components.emplace_back();
        } else {
            components.back() += c;
        }
    }
    return components;
}

// Works in a single pass, so an escaped backslash followed by "n" gives a backslash and an "n",
// not a line break. A lone backslash at the end is kept.
std::string vcardText(std::string_view value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            text += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            text += c;
        }
    }
    return text;
}

std::string vcardEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case ',': out += "\\,"; break;
            case ';': out += "\\;"; break;
            case '\n': out += "\\n"; break;
            // Dropped so that CR LF comes out as one escaped line break.
            case '\r': break;
            default: out += c;
        }
    }
    return out;
}

std::string vcardLine(std::string_view line) {
    std::string out;
    size_t room = kFoldAt;
    while (line.size() > room) {
        // line[cut] would be the first byte of the next piece. While it is a continuation byte the
        // cut moves back, so that the whole character goes over to the next line.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = kFoldAt - 1;  // the leading space counts
    }
    out.append(line);
    return out + "\r\n";
}

}  // namespace meridock
