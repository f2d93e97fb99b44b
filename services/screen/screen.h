#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/screen/backend.h"
#include "services/screen/form.h"
#include "services/screen/position.h"
#include "services/screen/screen_model.h"
#include "services/screen/style.h"

namespace meridock {

class Settings;

// The screen and keyboard service: the only way modules reach the user.
// Every drawing call changes the model and then presents it; output outside
// the screen is cut at the last cell (nothing wraps past line 25).
// Text is code page 437 bytes. Only clearScreen, setCursor, putChar and the
// inputs move the cursor; display and the erase calls leave it where it is.
class Screen {
public:
    // MONOCHROME comes from the settings.
    Screen(Backend& backend, const Settings& settings);

    // Display
    void display(Position at, std::string_view text, const TextStyle& style);
    void display(std::string_view at, std::string_view text, const TextStyle& style) {
        display(parsePosition(at), text, style);
    }
    void clearScreen();  // 2000 spaces in the current colours, cursor to 1,1
    void eraseToEndOfScreen(Position from);
    void eraseLine(Position at);
    void eraseToEndOfLine(Position from);
    void ringBell();

    // Input. The field is edited in place: alphanumeric values left-aligned and
    // padded with spaces, numeric values right-aligned with leading zeros.
    void accept(Position at, std::span<char> field, const TextStyle& style, bool numeric = false);
    void accept(Position at, std::string& field, const TextStyle& style, bool numeric = false) {
        accept(at, std::span<char>(field.data(), field.size()), style, numeric);
    }
    KeyStatus keyStatus() const { return lastKeyStatus_; }

    // Forms over a form record (fields back to back in entry order; the
    // record must be at least form.recordLength() characters).
    void showForm(const Form& form, std::string_view record);
    void acceptForm(const Form& form, std::string& record);

    // Keyboard
    bool keyWaiting();
    // A look at the keyboard between two pieces of work (a print run before
    // each client): as keyWaiting, but never taken for a loop waiting for a
    // key, so it never slows down however often it finds nothing.
    bool keyPressed();
    // One character code, no echo; an extended key gives 0, then its scan code.
    uint8_t readKey();
    // The next whole key (both halves of an extended key at once).
    PcKey readPcKey();

    // Cells
    void setCursor(Position at);             // 1-based, as display
    void putChar(uint8_t character);         // keeps the cell's attribute
    enum class CellPart { Characters, Attributes };
    // first cell: (line - 1) * 80 + column (1-based); count cut at cell 2000.
    void readCells(CellPart what, int count, int firstCell, std::span<uint8_t> buffer,
                   size_t offset = 0) const;
    void writeCells(CellPart what, int count, int firstCell, std::span<const uint8_t> buffer,
                    size_t offset = 0);

    // The model, for the pty runner and for tests.
    ScreenModel& model() { return model_; }
    const ScreenModel& model() const { return model_; }
    Backend& backend() { return backend_; }
    void present();

    // Text of line (1-based) as it stands, characters only; for tests.
    std::string lineText(int line) const;

private:
    struct EditField;
    KeyStatus editFields(std::vector<EditField>& fields, bool inForm);
    void drawField(const EditField& field);
    void put(int cell, std::string_view text, uint8_t attribute);
    void fill(int fromCell, int toCell, uint8_t attribute);  // spaces over [from, to)
    PcKey nextKey();

    Backend& backend_;
    ScreenModel model_;
    KeyStatus lastKeyStatus_;
    uint8_t currentAttribute_ = kDefaultAttribute;
    bool monochrome_ = false;  // SCRNCTRL MONOCHROME=1: underline styles mean foreground blue
    int pendingScan_ = -1;  // second half of an extended key read with readKey
    std::optional<PcKey> pendingKey_;  // seen by keyWaiting, not yet read
    int emptyPolls_ = 0;               // keyWaiting calls in a row that found nothing
};

}  // namespace meridock
