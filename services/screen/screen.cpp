#include "services/screen/screen.h"

#include <algorithm>

#include "services/base/settings.h"

namespace meridock {
namespace {

constexpr KeyStatus kEnterStatus{'0', '0'};
constexpr KeyStatus kAutoSkipEndStatus{'0', '1'};
constexpr KeyStatus kEscStatus{'1', 0};

// keyWaiting calls in a row that find nothing, with nothing drawn between
// them, before they are taken for a loop waiting for a key: a real terminal
// is then polled with a short wait so that the loop does not spin, and a
// script with no keys left ends the flow.
constexpr int kBusyPolls = 1000;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

// One editable field on the screen: `length` characters of the caller's
// storage, of which `visible` fit on the screen from `cell` on.
struct Screen::EditField {
    int cell = 0;
    int visible = 0;
    std::span<char> value;
    uint8_t attribute = kDefaultAttribute;
    bool numeric = false;
    bool autoSkip = false;

    int line() const { return cell / kScreenColumns; }
    int column() const { return cell % kScreenColumns; }
};

Screen::Screen(Backend& backend, const Settings& settings) : backend_(backend) {
    monochrome_ = settings.get("MONOCHROME", "0") == "1";
    for (Cell& c : model_.cells) c = Cell{' ', currentAttribute_};
}

void Screen::present() {
    emptyPolls_ = 0;
    backend_.present(model_);
}

void Screen::put(int cell, std::string_view text, uint8_t attribute) {
    if (cell < 0) {
        if (static_cast<size_t>(-cell) >= text.size()) return;
        text.remove_prefix(static_cast<size_t>(-cell));
        cell = 0;
    }
    for (size_t i = 0; i < text.size() && cell < kScreenCells; ++i, ++cell)
        model_.cells[cell] = Cell{static_cast<uint8_t>(text[i]), attribute};
}

void Screen::fill(int fromCell, int toCell, uint8_t attribute) {
    fromCell = std::clamp(fromCell, 0, kScreenCells);
    toCell = std::clamp(toCell, 0, kScreenCells);
    for (int cell = fromCell; cell < toCell; ++cell) model_.cells[cell] = Cell{' ', attribute};
}

void Screen::display(Position at, std::string_view text, const TextStyle& style) {
    put(at.cell(), text, attributeOf(style, kDefaultAttribute, monochrome_));
    present();
}

void Screen::clearScreen() {
    fill(0, kScreenCells, currentAttribute_);
    model_.cursor = Position{};
    present();
}

void Screen::eraseToEndOfScreen(Position from) {
    fill(from.cell(), kScreenCells, currentAttribute_);
    present();
}

void Screen::eraseLine(Position at) {
    int start = (at.line - 1) * kScreenColumns;
    fill(start, start + kScreenColumns, currentAttribute_);
    present();
}

void Screen::eraseToEndOfLine(Position from) {
    if (from.column < 1 || from.column > kScreenColumns) return;
    fill(from.cell(), from.line * kScreenColumns, currentAttribute_);
    present();
}

void Screen::ringBell() { backend_.bell(); }

// Fields

void Screen::drawField(const EditField& field) {
    put(field.cell, std::string_view(field.value.data(), static_cast<size_t>(field.visible)),
        field.attribute);
}

void Screen::accept(Position at, std::span<char> field, const TextStyle& style, bool numeric) {
    int cell = at.cell();
    int visible = std::clamp(kScreenCells - cell, 0, static_cast<int>(field.size()));
    if (cell < 0 || visible == 0) {
        lastKeyStatus_ = KeyStatus{'9', '0'};
        return;
    }
    std::vector<EditField> fields{EditField{
        cell, visible, field, attributeOf(style, kDefaultAttribute, monochrome_), numeric, false}};
    lastKeyStatus_ = editFields(fields, false);
}

namespace {

// Numeric values are kept as right-aligned digits with leading zeros.
void storeNumeric(std::span<char> value) {
    std::string digits;
    for (char c : value)
        if (isDigit(static_cast<uint8_t>(c))) digits += c;
    std::fill(value.begin(), value.end(), '0');
    std::copy(digits.begin(), digits.end(), value.end() - static_cast<long>(digits.size()));
}

}  // namespace

KeyStatus Screen::editFields(std::vector<EditField>& fields, bool inForm) {
    for (const EditField& f : fields) drawField(f);
    size_t current = 0;
    // pos == length: the field is full. The cursor stays on its last
    // character (typing never takes it out of the field) and more typing is
    // refused.
    int pos = 0;
    bool insert = false;
    model_.cursorVisible = true;

    auto finish = [&](KeyStatus status) {
        for (EditField& f : fields) {
            if (f.numeric) storeNumeric(f.value.first(static_cast<size_t>(f.visible)));
            drawField(f);
        }
        present();
        return status;
    };
    auto goTo = [&](size_t index) {
        current = index;
        pos = 0;
    };

    // The field on the nearest line above (step -1) or below (step 1) the
    // current one, the one closest to the cursor's column on that line.
    auto fieldAboveOrBelow = [&](int column, int step) {
        int line = fields[current].line();
        int best = -1, bestLine = 0, bestDistance = 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            int l = fields[i].line();
            if ((l - line) * step <= 0) continue;
            int first = fields[i].column();
            int last = first + fields[i].visible - 1;
            int distance = column < first ? first - column : column > last ? column - last : 0;
            bool nearerLine = best < 0 || (l - bestLine) * step < 0;
            if (nearerLine || (l == bestLine && distance < bestDistance)) {
                best = static_cast<int>(i);
                bestLine = l;
                bestDistance = distance;
            }
        }
        return best;
    };

    for (;;) {
        EditField& field = fields[current];
        int cursorCell = std::min(field.cell + std::min(pos, field.visible - 1), kScreenCells - 1);
        model_.cursor = positionOfCell(cursorCell);
        present();

        PcKey k = nextKey();
        std::span<char> value = field.value.first(static_cast<size_t>(field.visible));
        int length = field.visible;

        if (!k.extended()) {
            uint8_t c = k.code;
            if (c == key::kEnter) return finish(kEnterStatus);
            if (c == key::kEsc) return finish(kEscStatus);
            if (c == key::kTab && inForm) {
                goTo((current + 1) % fields.size());
                continue;
            }
            if (c == key::kBackspace) {
                if (pos == 0) {
                    ringBell();
                    continue;
                }
                std::copy(value.begin() + pos, value.end(), value.begin() + pos - 1);
                value[length - 1] = ' ';
                --pos;
                drawField(field);
                continue;
            }
            if (c < ' ' || c == 0x7F || (field.numeric && !isDigit(c)) || pos >= length ||
                (insert && value[length - 1] != ' ')) {
                ringBell();
                continue;
            }
            if (insert) std::copy_backward(value.begin() + pos, value.end() - 1, value.end());
            value[pos++] = static_cast<char>(c);
            drawField(field);
            if (pos == length && field.autoSkip) {
                if (current + 1 == fields.size()) return finish(kAutoSkipEndStatus);
                goTo(current + 1);
            }
            continue;
        }

        if (auto number = functionKeyNumber(k))
            return finish(KeyStatus{'1', static_cast<unsigned char>(*number)});
        switch (k.scan) {
            case key::kLeft:
                if (int shown = std::min(pos, length - 1); shown > 0)
                    pos = shown - 1;
                else
                    ringBell();
                break;
            case key::kRight:
                if (pos < length - 1)
                    ++pos;
                else
                    ringBell();
                break;
            case key::kHome:
                pos = 0;
                break;
            case key::kEnd: {
                int last = length;
                while (last > 0 && value[last - 1] == ' ') --last;
                pos = std::min(last, length - 1);
                break;
            }
            case key::kIns:
                insert = !insert;
                break;
            case key::kDel:
                pos = std::min(pos, length - 1);  // a full field: its last character
                std::copy(value.begin() + pos + 1, value.end(), value.begin() + pos);
                value[length - 1] = ' ';
                drawField(field);
                break;
            case key::kShiftTab:
                if (inForm)
                    goTo((current + fields.size() - 1) % fields.size());
                else
                    ringBell();
                break;
            case key::kUp:
            case key::kDown: {
                int target =
                    inForm ? fieldAboveOrBelow(field.column() + pos, k.scan == key::kUp ? -1 : 1)
                           : -1;
                if (target < 0)
                    ringBell();
                else
                    goTo(static_cast<size_t>(target));
                break;
            }
            default:
                ringBell();
        }
    }
}

namespace {

// Where each entry of a form goes: walks the entries as showForm draws them.
struct FormWalk {
    int cell = 0;
    int line = 1;  // line of the last position, for relative positions
    size_t offset = 0;

    // Moves to the entry's place; gives the cell it starts at.
    int place(const FormEntry& e) {
        int start = cell;
        switch (e.kind) {
            case FormEntry::Kind::BlankScreen:
                cell = 0;
                line = 1;
                return 0;
            case FormEntry::Kind::Position:
                line = e.relativeLine ? line + e.line : e.line;
                cell = (line - 1) * kScreenColumns + (e.column - 1);
                return cell;
            case FormEntry::Kind::Literal:
                cell += static_cast<int>(e.text.size());
                break;
            default:
                cell += e.length;
                offset += static_cast<size_t>(e.length);
        }
        return start;
    }
};

bool editable(const FormEntry& e) {
    return e.kind == FormEntry::Kind::Edit || e.kind == FormEntry::Kind::EditNumeric;
}

}  // namespace

void Screen::showForm(const Form& form, std::string_view record) {
    uint8_t formAttribute = attributeOf(form.colours, kDefaultAttribute, monochrome_);
    FormWalk walk;
    for (const FormEntry& e : form.entries) {
        size_t offset = walk.offset;
        int cell = walk.place(e);
        uint8_t attribute = attributeOf(e.style, formAttribute, monochrome_);
        switch (e.kind) {
            case FormEntry::Kind::BlankScreen:
                fill(0, kScreenCells, formAttribute);
                model_.cursor = Position{};
                break;
            case FormEntry::Kind::Position:
                break;
            case FormEntry::Kind::Literal:
                put(cell, e.text, attribute);
                break;
            default: {
                std::string value(offset < record.size() ? record.substr(offset, e.length) : "");
                value.resize(static_cast<size_t>(e.length), ' ');
                put(cell, value, attribute);
            }
        }
    }
    present();
}

void Screen::acceptForm(const Form& form, std::string& record) {
    if (record.size() < form.recordLength()) record.resize(form.recordLength(), ' ');
    uint8_t formAttribute = attributeOf(form.colours, kDefaultAttribute, monochrome_);
    std::vector<EditField> fields;
    FormWalk walk;
    for (const FormEntry& e : form.entries) {
        size_t offset = walk.offset;
        int cell = walk.place(e);
        if (!editable(e) || cell < 0) continue;
        int visible = std::clamp(kScreenCells - cell, 0, e.length);
        if (visible == 0) continue;
        fields.push_back(EditField{
            cell, visible, std::span<char>(record.data() + offset, static_cast<size_t>(e.length)),
            attributeOf(e.style, formAttribute, monochrome_),
            e.kind == FormEntry::Kind::EditNumeric, e.autoSkip});
    }
    if (fields.empty()) {
        // Nothing to edit: the form only waits for an ending key.
        present();
        for (;;) {
            PcKey k = nextKey();
            if (k == key::plain(key::kEnter)) {
                lastKeyStatus_ = kEnterStatus;
            } else if (k == key::plain(key::kEsc)) {
                lastKeyStatus_ = kEscStatus;
            } else if (auto number = functionKeyNumber(k)) {
                lastKeyStatus_ = KeyStatus{'1', static_cast<unsigned char>(*number)};
            } else {
                ringBell();
                continue;
            }
            return;
        }
    }
    lastKeyStatus_ = editFields(fields, true);
}

// Keyboard

PcKey Screen::nextKey() {
    if (pendingKey_) {
        PcKey k = *pendingKey_;
        pendingKey_.reset();
        return k;
    }
    for (;;)
        if (auto k = backend_.pollKey(-1)) return *k;
}

bool Screen::keyWaiting() {
    if (pendingScan_ >= 0 || pendingKey_) return true;
    int wait = 0;
    if (++emptyPolls_ > kBusyPolls) wait = backend_.inputDescriptor() >= 0 ? 1 : -1;
    pendingKey_ = backend_.pollKey(wait);
    if (pendingKey_) emptyPolls_ = 0;
    return pendingKey_.has_value();
}

bool Screen::keyPressed() {
    if (pendingScan_ >= 0 || pendingKey_) return true;
    pendingKey_ = backend_.pollKey(0);
    return pendingKey_.has_value();
}

uint8_t Screen::readKey() {
    if (pendingScan_ >= 0) {
        auto scan = static_cast<uint8_t>(pendingScan_);
        pendingScan_ = -1;
        return scan;
    }
    PcKey k = nextKey();
    if (k.extended()) pendingScan_ = k.scan;
    return k.code;
}

PcKey Screen::readPcKey() {
    if (pendingScan_ >= 0) {
        PcKey k = key::extended(static_cast<uint8_t>(pendingScan_));
        pendingScan_ = -1;
        return k;
    }
    return nextKey();
}

// Cells

void Screen::setCursor(Position at) {
    model_.cursor = {std::clamp(at.line, 1, kScreenLines),
                     std::clamp(at.column, 1, kScreenColumns)};
    present();
}

void Screen::putChar(uint8_t character) {
    int cell = model_.cursor.cell();
    model_.cells[cell].character = character;
    if (cell + 1 < kScreenCells) model_.cursor = positionOfCell(cell + 1);
    present();
}

void Screen::readCells(CellPart what, int count, int firstCell, std::span<uint8_t> buffer,
                       size_t offset) const {
    int start = firstCell - 1;
    if (start < 0 || start >= kScreenCells || offset >= buffer.size() || count <= 0) return;
    count = std::min({count, kScreenCells - start, static_cast<int>(buffer.size() - offset)});
    for (int i = 0; i < count; ++i) {
        const Cell& c = model_.cells[start + i];
        buffer[offset + i] = what == CellPart::Characters ? c.character : c.attribute;
    }
}

void Screen::writeCells(CellPart what, int count, int firstCell, std::span<const uint8_t> buffer,
                        size_t offset) {
    int start = firstCell - 1;
    if (start < 0 || start >= kScreenCells || offset >= buffer.size() || count <= 0) return;
    count = std::min({count, kScreenCells - start, static_cast<int>(buffer.size() - offset)});
    for (int i = 0; i < count; ++i) {
        Cell& c = model_.cells[start + i];
        (what == CellPart::Characters ? c.character : c.attribute) = buffer[offset + i];
    }
    present();
}

std::string Screen::lineText(int line) const {
    std::string text;
    if (line < 1 || line > kScreenLines) return text;
    for (int column = 1; column <= kScreenColumns; ++column)
        text += static_cast<char>(model_.at(line, column).character);
    return text;
}

}  // namespace meridock
