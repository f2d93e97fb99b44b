#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace meridock {

// vCard text (RFC 6350 for 4.0, RFC 2426 for 3.0): content lines
// "group.NAME;PARAM=value:value", folded at 75 octets, between BEGIN:VCARD
// and END:VCARD.

struct VcardParameter {
    std::string name;                 // in capitals
    std::vector<std::string> values;  // TYPE=home,work gives two; values in lower case
};

struct VcardProperty {
    int line = 0;
    std::string name;  // in capitals, without its group
    std::vector<VcardParameter> parameters;
    std::string value;  // as written: still escaped, components not split

    // Whether a TYPE parameter (or a 3.0 bare parameter) has this value.
    bool hasType(std::string_view type) const;
    bool hasParameter(std::string_view name) const;
};

struct Vcard {
    int line = 0;  // the line of BEGIN:VCARD
    std::vector<VcardProperty> properties;
    const VcardProperty* first(std::string_view name) const;
    std::vector<const VcardProperty*> all(std::string_view name) const;
};

struct VcardProblem {
    int line;
    std::string message;
};

struct VcardFile {
    std::vector<Vcard> cards;
    std::vector<VcardProblem> problems;  // cards that could not be read, left out
};

VcardFile readVcards(std::string_view text);

// The components of a structured value (split at unescaped ';'), unescaped:
// "\n" and "\N" a line break, "\," "\;" "\\" the character.
std::vector<std::string> vcardComponents(std::string_view value);
// The whole value unescaped, for a text value.
std::string vcardText(std::string_view value);
// A text escaped for a value: backslash, comma, semicolon and line breaks.
std::string vcardEscape(std::string_view text);

// A content line as written: folded at 75 octets (never inside a UTF-8
// character), ended by CR LF.
std::string vcardLine(std::string_view line);

// The PRODID of the cards meridock-io writes.
constexpr std::string_view kProductId = "-//Meridock//meridock-io//EN";

}  // namespace meridock
