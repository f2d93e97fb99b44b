#include "clients/name_lines.h"

#include <algorithm>

#include "office/client_record.h"

namespace meridock {

namespace {

// Writes the text over the line from the 0-based position on (it always fits:
// the longest name line is 55 characters).
void put(std::string& line, size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), line.begin() + std::ptrdiff_t(at));
}

// The 0-based position just after the last non-space character of the span
// [from, from + length) of the line; `from` when the span is blank.
size_t endOfText(const std::string& line, size_t from, size_t length) {
    for (size_t end = from + length; end > from; --end)
        if (line[end - 1] != ' ') return end;
    return from;
}

}  // namespace

std::string nameLine(const ClientRecord& client) {
    std::string line(kPrintedLineLength, ' ');
    std::string_view title = client.get(client::kTitle);
    std::string_view name = client.get(client::kName);
    size_t nameAt = 0;
    if (!isBlank(title)) {
        // Only the first word of TITLE stays: NAME starts after its first space.
        put(line, 0, title);
        nameAt = line.find(' ') + 1;
    }
    put(line, nameAt, name);
    std::string_view suffix = client.get(client::kSuffix);
    if (!isBlank(suffix)) {
        size_t after = endOfText(line, nameAt, name.size());
        put(line, after, ",");
        put(line, after + 2, suffix);
    }
    return line;
}

std::string cityLine(const ClientRecord& client) {
    std::string line(kPrintedLineLength, ' ');
    std::string_view city = client.get(client::kCity);
    put(line, 0, city);
    size_t after = endOfText(line, 0, city.size());
    put(line, after, ",");
    put(line, after + 2, client.get(client::kState));
    put(line, after + 6, client.get(client::kZip));
    return line;
}

}  // namespace meridock
