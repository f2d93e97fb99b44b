#include "io/csv.h"

namespace meridock {

CsvReader::CsvReader(std::string_view text) : text_(text) {
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
}

bool CsvReader::next(CsvRow& row, std::optional<CsvProblem>& problem) {
    std::string_view text = text_;
    size_t& i = i_;
    int& line = line_;
    problem.reset();
    while (i < text.size()) {
        row = CsvRow{line, {}};
        std::string field;
        std::string unreadable;
        bool rowEnded = false;
        while (!rowEnded) {
            // One field, starting at i.
            if (i < text.size() && text[i] == '"') {
                int openedOn = line;
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    char c = text[i++];
                    if (c == '"') {
                        if (i < text.size() && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    if (c == '\n') ++line;
                    field += c;
                }
                if (!closed) {
                    unreadable = "a quoted field opened on line " + std::to_string(openedOn) + " is not closed";
                    break;
                }
                if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                    unreadable = "text after the closing quote of a field";
                    break;
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                    if (text[i] == '"') {
                        unreadable = "a quote inside a field that does not start with one";
                        break;
                    }
                    field += text[i++];
                }
                if (!unreadable.empty()) break;
            }
            row.fields.push_back(std::move(field));
            field.clear();
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            ++line;
            rowEnded = true;
        }
        if (!unreadable.empty()) {
            problem = CsvProblem{row.line, unreadable};
            row.fields.clear();
            while (i < text.size() && text[i] != '\n') ++i;  // go on at the next line
            if (i < text.size()) ++i;
            ++line;
            return true;
        }
        bool empty = row.fields.size() == 1 && row.fields[0].empty();
        if (!empty) return true;
    }
    return false;
}

CsvTable readCsv(std::string_view text) {
    CsvTable table;
    CsvReader reader(text);
    CsvRow row;
    std::optional<CsvProblem> problem;
    while (reader.next(row, problem)) {
        if (problem)
            table.problems.push_back(std::move(*problem));
        else
            table.rows.push_back(std::move(row));
    }
    return table;
}

std::string csvField(std::string_view value) {
    bool quoted = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                  (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quoted) return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

namespace {

bool startsAFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// Whether the text is apostrophes (`apostrophes` or more) and then a
// character that starts a formula.
bool guardedShape(std::string_view text, size_t apostrophes) {
    size_t after = text.find_first_not_of('\'');
    if (after == std::string_view::npos) after = text.size();
    return after >= apostrophes && after < text.size() && startsAFormula(text[after]);
}

}  // namespace

std::string guardedCell(std::string_view value) {
    return guardedShape(value, 0) ? "'" + std::string(value) : std::string(value);
}

std::string unguardedCell(std::string_view cell) {
    return guardedShape(cell, 1) ? std::string(cell.substr(1)) : std::string(cell);
}

std::string textCell(std::string_view value) {
    std::string out = "=\"";
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::optional<std::string> textCellValue(std::string_view cell) {
    if (cell.size() < 3 || !cell.starts_with("=\"") || !cell.ends_with('"')) return std::nullopt;
    std::string text;
    std::string_view inside = cell.substr(2, cell.size() - 3);
    for (size_t i = 0; i < inside.size(); ++i) {
        if (inside[i] == '"') {
            if (i + 1 >= inside.size() || inside[i + 1] != '"') return std::nullopt;
            ++i;
        }
        text += inside[i];
    }
    return text;
}

std::string csvRow(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += csvField(fields[i]);
    }
    return out + "\r\n";
}

}  // namespace meridock
