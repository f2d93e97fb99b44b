/*
 * Holds one page of clients in memory as records paired with their stored keys, and draws it
 * together with the highlight bar. A page is built by positioning the client file with a start,
 * reading past clients outside the selection, and drawing the result through showPage. Paging and
 * scrolling start the file again from a key held in the rows, so no file position has to survive
 * between calls. Scrolling moves screen characters and the two row arrays in step, and bar_ has to
 * match the line painted as the bar.
 */
#include "clients/browse_screen.h"

#include <vector>

#include "clients/client_screens.h"
#include "clients/message_line.h"
#include "office/tag_table.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/screen/screen.h"
#include "services/services.h"

namespace meridock {

namespace {

using Relation = IndexedFile::Relation;

constexpr TextStyle kRowStyle = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kUntaggedMarkStyle = style(colour::kYellow, colour::kBlue);
constexpr TextStyle kBarStyle = style(colour::kBlack, colour::kWhite);
constexpr TextStyle kNoticeStyle = brightStyle(colour::kWhite, colour::kBlack);
constexpr char kCheckMark = '\xfb';

constexpr int kFirstLine = 2;  // row n is on line n + 1
constexpr int kBarColumn = 8;
constexpr int kBarWidth = 66;
// Cells count from 1 across the screen: with 80 columns the list begins at cell 81 and covers 21 *
// 80 = 1680 cells.
constexpr int kListCell = (kFirstLine - 1) * kScreenColumns + 1;  // line 2, column 1
constexpr int kListCells = BrowseScreen::kRows * kScreenColumns;

// The columns of a row: the tag mark, then the fields by kind.
struct RowColumn {
    int column;
    FieldSpan individual;
    FieldSpan company;
};
// A company shows its contact and work phone where an individual shows city and home phone.
constexpr RowColumn kRowColumns[] = {
    {8, client::kName, client::kName},
    {40, client::kCity, client::kContact},
    {62, client::kHomePhone, client::kWorkPhone},
};

const std::string kBlankKeyRecord = std::string(client::kLength, ' ');

}  // namespace

BrowseScreen::BrowseScreen(MainState& state) : state_(state), screen_(state.services.screen) {}

// A blank stored key is what marks a row as empty, so the read helpers below pass over records
// stored under one.
bool BrowseScreen::isEmptyRow(int n) const { return isBlank(storedKey(n)); }

std::string BrowseScreen::keyArea(int n) const { return padRight(storedKey(n), client::kLength); }

bool BrowseScreen::isShown(const ClientRecord& r) const {
    return !isBlank(r.sortKey()) && inSelection(state_.session.selection, r);
}

// Needs a successful start first. Skipped records are read into r as well, so after false r may
// hold a client that must not be shown.
bool BrowseScreen::readShownForward(ClientRecord& r, std::string& key) {
    IndexedFile& file = state_.files.clients;
    while (file.readNext(r.bytes).ok())
        if (isShown(r) && !isBlank(file.lastKey())) {
            key = file.lastKey();
            return true;
        }
    return false;
}

bool BrowseScreen::readShownBackward(ClientRecord& r, std::string& key) {
    IndexedFile& file = state_.files.clients;
    while (file.readPrevious(r.bytes).ok())
        if (isShown(r) && !isBlank(file.lastKey())) {
            key = file.lastKey();
            return true;
        }
    return false;
}

// Fills the page from the file's position; gives the rows filled.
int BrowseScreen::fillForward() {
    rows_.fill(ClientRecord{});
    keys_.fill(std::string{});
    int filled = 0;
    while (filled < kRows && readShownForward(rows_[filled], keys_[filled])) ++filled;
    // The read that ended the page may have left a skipped client in this row, so it is blanked
    // again.
    if (filled < kRows) {
        rows_[filled] = ClientRecord{};
        keys_[filled].clear();
    }
    return filled;
}

bool BrowseScreen::startFromBeginning() {
    if (!state_.files.clients.start(Relation::NotLess, kBlankKeyRecord).ok()) return false;
    if (fillForward() == 0) return false;
    return showPage(1);
}

bool BrowseScreen::openAtKey(std::string_view key) {
    if (!state_.files.clients.start(Relation::NotLess, padRight(key, client::kLength)).ok() ||
        fillForward() == 0)
        return startFromBeginning();
    return showPage(1);
}

bool BrowseScreen::nextPage() {
    int remembered = bar_;
    // Finds the last filled row, since a short page ends before row 21. Later records that all
    // fall outside the selection lead back to the first page; no later record at all keeps this
    // page.
    int last = kRows;
    while (last > 1 && isEmptyRow(last)) --last;
    IndexedFile& file = state_.files.clients;
    if (file.start(Relation::Greater, keyArea(last)).ok())
        return fillForward() == 0 ? startFromBeginning() : showPage(remembered);
    // The last page: the same page again (from its first client, or the
    // next one when another session deleted that one meanwhile).
    if (!file.start(Relation::NotLess, keyArea(1)).ok() || fillForward() == 0)
        return startFromBeginning();
    return showPage(1);
}

bool BrowseScreen::previousPage() {
    int remembered = bar_;
    if (!state_.files.clients.start(Relation::Less, keyArea(1)).ok()) return startFromBeginning();
    std::array<ClientRecord, kRows> earlier{};
    std::array<std::string, kRows> earlierKeys{};
    // Filled from row 21 upwards because the reads run backwards. With fewer than 21 earlier
    // clients the list shows its first page instead of a partly filled one.
    for (int n = kRows; n >= 1; --n)
        if (!readShownBackward(earlier[n - 1], earlierKeys[n - 1])) return startFromBeginning();
    rows_ = earlier;
    keys_ = earlierKeys;
    return showPage(remembered);
}

bool BrowseScreen::showPage(int wantedBar) {
    // The background goes first and the bar last: drawRow writes in the row colours and would wipe
    // out a bar painted before it.
    runScreenProgram(state_.services, "XNAME");
    showTagCounter(screen_, state_.session.tags.count());
    for (int n = 1; n <= kRows; ++n) drawRow(n);
    // The bar falls back to the last client: wanted on row 15 of a page with 4 clients, it lands
    // on row 4.
    bar_ = wantedBar;
    while (bar_ > 1 && isEmptyRow(bar_)) --bar_;
    paintBar(bar_, true);
    return true;
}

void BrowseScreen::drawRow(int n) {
    const ClientRecord& r = row(n);
    int line = n + kFirstLine - 1;
    bool tagged = !isEmptyRow(n) && state_.session.tags.contains(storedKey(n));
    screen_.display({line, 7}, std::string(1, tagged ? kCheckMark : ' '), kRowStyle);
    for (const RowColumn& c : kRowColumns)
        screen_.display({line, c.column}, r.get(r.isCompany() ? c.company : c.individual),
                        kRowStyle);
}

void BrowseScreen::paintBar(int n, bool on) {
    std::vector<uint8_t> colours(kBarWidth, attributeOf(on ? kBarStyle : kRowStyle));
    int firstCell = (n + kFirstLine - 2) * kScreenColumns + kBarColumn;
    screen_.writeCells(Screen::CellPart::Attributes, kBarWidth, firstCell, colours);
}

void BrowseScreen::moveBar(int to) {
    paintBar(bar_, false);
    bar_ = to;
    paintBar(bar_, true);
}

void BrowseScreen::barDown() {
    if (bar_ < kRows) {
        // Below the last client of a short page the bar wraps round to row 1.
        moveBar(isEmptyRow(bar_ + 1) ? 1 : bar_ + 1);
        return;
    }
    // Scroll down by one client: the characters of lines 3-22 move up a line,
    // every line keeps its colours, the new client enters on line 22.
    std::vector<uint8_t> characters(kListCells);
    screen_.readCells(Screen::CellPart::Characters, kListCells, kListCell, characters);
    IndexedFile& file = state_.files.clients;
    ClientRecord next;
    std::string nextKey;
    // With no further client the page still scrolls and an empty row enters at the bottom.
    if (!file.start(Relation::Greater, keyArea(kRows)).ok() || !readShownForward(next, nextKey)) {
        next = ClientRecord{};
        nextKey.clear();
    }
    std::move(rows_.begin() + 1, rows_.end(), rows_.begin());
    std::move(keys_.begin() + 1, keys_.end(), keys_.begin());
    rows_[kRows - 1] = next;
    keys_[kRows - 1] = nextKey;
    screen_.writeCells(Screen::CellPart::Characters, kListCells - kScreenColumns, kListCell,
                       characters, kScreenColumns);
    drawRow(kRows);
    bar_ = kRows;
    // The last client now stands on row 20, so the bar goes there. Row 21 loses the bar colours it
    // kept between its fields, and the next Down wraps to row 1.
    if (isEmptyRow(kRows)) {
        paintBar(kRows, false);
        bar_ = kRows - 1;
    }
    paintBar(bar_, true);
}

void BrowseScreen::barUp() {
    if (bar_ > 1) {
        moveBar(bar_ - 1);
        return;
    }
    // Scroll up by one client: the characters of lines 2-21 move down a line.
    ClientRecord previous;
    std::string previousKey;
    // Looked up before anything moves: at the first client the page and the screen stay as they
    // are.
    if (!state_.files.clients.start(Relation::Less, keyArea(1)).ok() ||
        !readShownBackward(previous, previousKey))
        return;
    std::vector<uint8_t> characters(kListCells);
    screen_.readCells(Screen::CellPart::Characters, kListCells, kListCell, characters);
    // Source and target overlap, so the copy runs from the end; the client on row 21 drops off the
    // page.
    std::move_backward(rows_.begin(), rows_.end() - 1, rows_.end());
    std::move_backward(keys_.begin(), keys_.end() - 1, keys_.end());
    rows_[0] = previous;
    keys_[0] = previousKey;
    screen_.writeCells(Screen::CellPart::Characters, kListCells - kScreenColumns,
                       kListCell + kScreenColumns, characters);
    drawRow(1);
    paintBar(1, true);
}

void BrowseScreen::showTagMark(bool tagged) {
    int line = bar_ + kFirstLine - 1;
    if (tagged)
        screen_.display({line, 7}, std::string(1, kCheckMark), kRowStyle);
    else
        screen_.display({line, 7}, " ", kUntaggedMarkStyle);
}

void showTagCounter(Screen& screen, int count) {
    if (count == 0) {
        // Six spaces cover "Tag=" in columns 5 to 8 and the two digits in 9 and 10.
        screen.display({25, 5}, std::string(6, ' '), kNoticeStyle);
        return;
    }
    // Two places hold counts up to 99: 7 becomes " 7" and 42 becomes "42".
    std::string digits = {static_cast<char>(count >= 10 ? '0' + count / 10 : ' '),
                          static_cast<char>('0' + count % 10)};
    screen.display({25, 5}, "Tag=", brightStyle(colour::kWhite, colour::kRed));
    screen.display({25, 9}, digits, brightStyle(colour::kYellow, colour::kRed));
}

void showEmptyFileNotice(Screen& screen) {
    screen.clearScreen();
    screen.display({4, 18}, "NO RECORDS EXIST YET. USE \"ADD\" INDIVIDUAL ", kNoticeStyle);
    screen.display({5, 18}, "OR \"ADD\" COMPANY TO PUT SOME RECORDS ON FILE.", kNoticeStyle);
    screen.display({7, 28}, "NOW HIT ENTER TO PROCEED.", kNoticeStyle);
    readParkedKey(screen);
}

}  // namespace meridock
