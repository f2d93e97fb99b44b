#include "clients/client_report.h"

#include <string>
#include <vector>

#include "clients/name_lines.h"
#include "office/main_state.h"
#include "services/printing/printer.h"
#include "services/services.h"

namespace meridock {

namespace {

constexpr size_t kPrintLength = 80;
constexpr int kPageLimit = 54;

// Columns of the block lines (1-based, as the report is laid out).
namespace column {
constexpr size_t kName = 1;           // 31 of the name line, or a company's NAME
constexpr size_t kAddress = 32;       // ADDRESS-1, ADDRESS-2, or 37 of the city line
constexpr size_t kPhoneLabel = 67;    // "H:", "W:"
constexpr size_t kPhone = 69;
constexpr size_t kSalutationLabel = 3;  // "Sal:", " BD:"
constexpr size_t kSalutationName = 7;   // SALUTATION-NAME, the birth date
constexpr size_t kContact = 3;
constexpr size_t kCommentLabel = 36;  // "C:"
constexpr size_t kComment = 38;
constexpr size_t kMemo = 11;
}  // namespace column

constexpr size_t kNameLineLength = 31;
constexpr size_t kCityLineLength = 37;

// One print line of 80 characters being filled.
struct PrintLine {
    std::string text = std::string(kPrintLength, ' ');
    // Writes the text from the 1-based column on, over what is there.
    PrintLine& at(size_t column, std::string_view value) {
        text.replace(column - 1, value.size(), value);
        return *this;
    }
};

bool hasBirthDate(std::string_view birthDate) {
    return birthDate != "000000" && !isBlank(birthDate);
}

// The block lines 1 to 4 (the fourth only when ADDRESS-2 and COMMENT are both
// there).
std::vector<std::string> blockLines(const ClientRecord& client) {
    const bool company = client.isCompany();
    std::string_view address2 = client.get(client::kAddress2);
    std::string_view comment = client.get(client::kComment);
    std::string_view homePhone = client.get(client::kHomePhone);
    std::string_view workPhone = client.get(client::kWorkPhone);
    const std::string city = cityLine(client).substr(0, kCityLineLength);

    PrintLine first;
    first.at(column::kName, company ? std::string(client.get(client::kName))
                                    : nameLine(client).substr(0, kNameLineLength));
    first.at(column::kAddress, client.get(client::kAddress1));
    if (!isBlank(homePhone)) first.at(column::kPhoneLabel, "H:");
    first.at(column::kPhone, homePhone);

    PrintLine second;
    if (company)
        second.at(column::kContact, client.get(client::kContact));
    else
        second.at(column::kSalutationLabel, "Sal:").at(column::kSalutationName,
                                                       client.get(client::kSalutationName));
    second.at(column::kAddress, isBlank(address2) ? std::string_view(city) : address2);
    if (!company && !isBlank(workPhone)) second.at(column::kPhoneLabel, "W:");
    second.at(column::kPhone, workPhone);

    PrintLine third;
    if (company)
        third.at(column::kSalutationLabel, "Sal:").at(column::kSalutationName,
                                                      client.get(client::kSalutationName));
    else if (hasBirthDate(client.get(client::kBirthDate)))
        third.at(column::kSalutationLabel, " BD:").at(column::kSalutationName,
                                                      printedBirthDate(client.get(client::kBirthDate)));
    if (!isBlank(address2))
        third.at(column::kAddress, city);
    else if (!isBlank(comment))
        third.at(column::kCommentLabel, "C:").at(column::kComment, comment);

    std::vector<std::string> lines{first.text, second.text, third.text};
    if (!isBlank(address2) && !isBlank(comment))
        lines.push_back(PrintLine{}.at(column::kCommentLabel, "C:").at(column::kComment, comment).text);
    return lines;
}

// The client's non-blank memo lines; none when the client has no memo.
std::vector<std::string_view> memoLines(IndexedFile& memoFile, std::string_view sortKey,
                                        MemoRecord& memo) {
    std::vector<std::string_view> lines;
    memo.set(memo::kSortKey, sortKey);
    if (!memoFile.start(IndexedFile::Relation::Equal, memo.bytes).ok() ||
        !memoFile.readNext(memo.bytes).ok())
        return lines;
    for (size_t n = 1; n <= memo::kLines; ++n)
        if (!isBlank(memo.get(memo::line(n)))) lines.push_back(memo.get(memo::line(n)));
    return lines;
}

}  // namespace

std::string printedBirthDate(std::string_view mmddyy) {
    std::string text = padRight(mmddyy.substr(0, 2), 2) + '/' + padRight(mmddyy.substr(2, 2), 2) +
                       '/' + padRight(mmddyy.substr(4, 2), 2);
    for (char& c : text) {
        if (c != '0' && c != '/') break;
        c = ' ';
    }
    return text;
}

void printClientReport(MainState& state, RunFor who) {
    Screen& screen = state.services.screen;
    if (!printerReady(screen)) return;
    Printer printer(state.services.settings);
    if (!openPrintJob(screen, printer, "Meridock client report")) return;
    int lineCount = 1;
    MemoRecord memo;
    RunOrder order(state, who);
    // The run stops at the first line that could not be printed.
    bool printing = true;
    auto keep = [&printing](FileStatus written) { printing = printing && written.ok(); };
    while (printing) {
        auto client = order.next();
        if (!client) break;
        std::vector<std::string_view> memos = memoLines(state.files.memos, client->sortKey(), memo);
        lineCount += 3 + int(memos.size());
        if (lineCount > kPageLimit) {
            keep(printer.writeNewPage({}));
            lineCount = 3 + int(memos.size());
        }
        std::vector<std::string> block = blockLines(*client);
        lineCount += int(block.size()) - 3;
        for (const std::string& line : block) keep(printer.write(line));
        for (std::string_view text : memos)
            keep(printer.write(PrintLine{}.at(column::kMemo, text).text));
        ++lineCount;
        keep(printer.write({}));
    }
    closePrintJob(screen, printer);
}

}  // namespace meridock
