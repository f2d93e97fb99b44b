#pragma once
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "services/screen/keys.h"
#include "services/screen/style.h"

namespace meridock {

// The ending key of an input. kind '0': number '0' (the digit) is ENTER, '1'
// the input ended by auto-skip out of the last field. kind '1': a function
// key by number: 0 ESC, 1-10 F1-F10, 11-20 shift F1-F10, 21-30 ctrl F1-F10,
// 31-40 alt F1-F10, 41-52 alt 1 .. alt =, 53 PgUp, 54 PgDn, 55 ctrl PgUp,
// 56 ctrl PgDn, 65-90 alt A .. alt Z. kind '9': error.
struct KeyStatus {
    char kind = '0';
    unsigned char number = '0';

    bool isEnter() const { return kind == '0' && number == '0'; }
    bool isEsc() const { return kind == '1' && number == 0; }
    bool isFunction(int n) const { return kind == '1' && number == n; }
    friend constexpr bool operator==(KeyStatus, KeyStatus) = default;
};

namespace keynumber {
constexpr int kEsc = 0, kPgUp = 53, kPgDn = 54, kCtrlPgUp = 55, kCtrlPgDn = 56;
constexpr int function(int n) { return n; }           // F1-F10
constexpr int shiftFunction(int n) { return 10 + n; }
constexpr int ctrlFunction(int n) { return 20 + n; }
constexpr int altFunction(int n) { return 30 + n; }
constexpr int altLetter(char upper) { return 65 + (upper - 'A'); }
}  // namespace keynumber

// The key number of a key that ends an input as a function key (ESC is not
// one: it is plain code 27), or nothing for any other key.
std::optional<int> functionKeyNumber(PcKey key);

// One entry of a form. Show, edit and numeric-edit entries each own `length`
// characters of the form record, back to back in entry order.
struct FormEntry {
    enum class Kind { BlankScreen, Position, Show, Edit, EditNumeric, Literal };
    Kind kind = Kind::Literal;
    // Position entries: absolute line and column, or (relativeLine) a line
    // offset from the previous position with an absolute column.
    int line = 0;
    int column = 0;
    bool relativeLine = false;
    int length = 0;           // Show, Edit, EditNumeric
    std::string_view text{};  // Literal
    TextStyle style{};
    bool autoSkip = false;    // Edit, EditNumeric
};

namespace entry {
constexpr FormEntry blankScreen() { return {FormEntry::Kind::BlankScreen}; }
constexpr FormEntry at(int line, int column) {
    return {FormEntry::Kind::Position, line, column};
}
constexpr FormEntry down(int lines, int column) {
    return {FormEntry::Kind::Position, lines, column, true};
}
constexpr FormEntry show(int length, TextStyle s) {
    return {FormEntry::Kind::Show, 0, 0, false, length, {}, s};
}
constexpr FormEntry edit(int length, TextStyle s, bool autoSkip = false) {
    return {FormEntry::Kind::Edit, 0, 0, false, length, {}, s, autoSkip};
}
constexpr FormEntry editNumeric(int length, TextStyle s, bool autoSkip = false) {
    return {FormEntry::Kind::EditNumeric, 0, 0, false, length, {}, s, autoSkip};
}
constexpr FormEntry literal(std::string_view text, TextStyle s) {
    return {FormEntry::Kind::Literal, 0, 0, false, 0, text, s};
}
}  // namespace entry

// A form: its entries and the colours that open colours of its styles take.
struct Form {
    std::vector<FormEntry> entries;
    TextStyle colours{};
    // Total characters of the form record (sum of the field lengths).
    size_t recordLength() const;
};

}  // namespace meridock
