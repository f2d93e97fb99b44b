#pragma once
#include <array>
#include <string>
#include <string_view>

#include "office/client_record.h"

namespace meridock {

struct MainState;
class Screen;

// The page of the browse list: up to 21 clients of the selection in SORT-KEY
// order on screen lines 2 to 22 over the "XNAME" background, the highlight bar
// on one of them, the tag marks and the tag counter. A page shows the file as
// it is when the page is read (other sessions' changes included); a row
// keeps the key its client was stored under. Rows are numbered 1-21;
// an empty row is all spaces and only follows the last client of a page.
//
// The calls that build a page give false when no client of the selection is
// on file (nothing is drawn then; the caller shows the empty-file notice).
class BrowseScreen {
public:
    static constexpr int kRows = 21;

    explicit BrowseScreen(MainState& state);

    bool startFromBeginning();
    // The page from the first key not less than the key (from the beginning
    // when there is none).
    bool openAtKey(std::string_view key);
    bool nextPage();      // PgDn
    bool previousPage();  // PgUp
    void barDown();       // Down: scrolls by one client from row 21
    void barUp();         // Up: scrolls by one client from row 1

    int barRow() const { return bar_; }
    const ClientRecord& row(int n) const { return rows_[n - 1]; }
    // The key the row's client is stored under, as the page read it: the
    // client a change from this row goes to (its SORT-KEY, unless the file
    // was made by hand).
    const std::string& storedKey(int n) const { return keys_[n - 1]; }
    bool isEmptyRow(int n) const;
    // The stored key of the first client of the page shown.
    std::string firstKey() const { return storedKey(1); }

    // Column 7 of the bar's line after a toggle: the check mark or a space.
    void showTagMark(bool tagged);

private:
    bool isShown(const ClientRecord& r) const;
    int fillForward();
    bool showPage(int wantedBar);
    void drawRow(int n);
    void moveBar(int to);
    void paintBar(int n, bool on);
    bool readShownForward(ClientRecord& r, std::string& key);
    bool readShownBackward(ClientRecord& r, std::string& key);
    // A record area addressing row n's stored key, for the file's starts.
    std::string keyArea(int n) const;

    MainState& state_;
    Screen& screen_;
    std::array<ClientRecord, kRows> rows_{};
    std::array<std::string, kRows> keys_{};
    int bar_ = 1;
};

// "Tag=" and the count at line 25, column 5 (a leading zero shown as a
// space); six spaces when nothing is tagged.
void showTagCounter(Screen& screen, int count);

// The notice for an empty file (or no client of the selection); waits for a
// key.
void showEmptyFileNotice(Screen& screen);

}  // namespace meridock
