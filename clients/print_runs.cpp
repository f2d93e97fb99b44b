#include "clients/print_runs.h"

#include "clients/message_line.h"
#include "office/main_state.h"
#include "services/printing/printer.h"
#include "services/screen/screen.h"

namespace meridock {

namespace {
constexpr std::string_view kPrinterReady = "Hit ENTER when printer is ready. ESC to quit processing.";
constexpr std::string_view kNotDelivered = "The print job could not be delivered. Hit ENTER now!";
}  // namespace

RunOrder::RunOrder(MainState& state, RunFor who) : state_(state), who_(who) {
    if (who_ == RunFor::Everyone) {
        ClientRecord lowest;  // SORT-KEY of 20 spaces
        positioned_ = state_.files.clients.start(IndexedFile::Relation::NotLess, lowest.bytes).ok();
    }
    fetch();
}

std::optional<ClientRecord> RunOrder::next() {
    std::optional<ClientRecord> client = std::move(upcoming_);
    if (client) fetch();
    return client;
}

std::string_view RunOrder::upcomingTagName() const {
    return upcoming_ && who_ == RunFor::Tagged
               ? std::string_view(state_.session.tags[upcomingEntry_].name)
               : std::string_view{};
}

void RunOrder::fetch() {
    upcoming_.reset();
    ClientRecord client;
    if (who_ == RunFor::Everyone) {
        while (positioned_) {
            positioned_ = state_.files.clients.readNext(client.bytes).ok();
            if (positioned_ && inSelection(state_.session.selection, client)) {
                upcoming_ = std::move(client);
                return;
            }
        }
        return;
    }
    while (entry_ < kMaxTags && !isBlank(state_.session.tags[entry_].sortKey)) {
        size_t entry = entry_++;
        client.set(client::kSortKey, state_.session.tags[entry].sortKey);
        if (state_.files.clients.start(IndexedFile::Relation::Equal, client.bytes).ok() &&
            state_.files.clients.readNext(client.bytes).ok()) {
            upcoming_ = std::move(client);
            upcomingEntry_ = entry;
            return;
        }
    }
}

bool printerReady(Screen& screen) {
    screen.clearScreen();
    screen.display({6, 13}, kPrinterReady, brightStyle(colour::kYellow, colour::kBlack));
    return !waitForEndingKey(screen).isEsc();
}

bool haltKeyPressed(Screen& screen) {
    if (!screen.keyPressed()) return false;
    screen.readPcKey();
    return true;
}

void closePrintJob(Screen& screen, Printer& printer) {
    if (printer.close().ok()) return;
    screen.ringBell();
    messageAndKey(screen, kNotDelivered);
}

}  // namespace meridock
