/*
 * Supplies print runs with their clients and with the questions and messages they share. RunOrder
 * walks the client file or the tag table by key and stays one client ahead of its caller. Around
 * it, a halt takes two steps: haltKeyPressed drops the key, then goOnAfterHalt waits for a fresh
 * answer. A failed open and a failed close of the job end in the same report.
 */
#include "clients/print_runs.h"

#include "clients/message_line.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/printing/printer.h"
#include "services/screen/screen.h"

namespace meridock {

namespace {
constexpr std::string_view kPrinterReady = "Hit ENTER when printer is ready. ESC to quit processing.";
constexpr std::string_view kNotDelivered = "The print job could not be delivered. Hit ENTER now!";
// Above the message: why, and where the whole job is kept.
constexpr Position kProblemAt{23, 1};
constexpr Position kKeptAt{24, 1};
constexpr std::string_view kKeptIn = "The whole job is kept in ";
constexpr std::string_view kKeptFor = " to be printed again.";
constexpr size_t kLineLength = 80;
}  // namespace

// Reads the first client ahead at once, so that more() and upcomingTagName() are right before the
// first next(). When no client is found, upcoming_ stays empty and the first next() gives nothing.
RunOrder::RunOrder(MainState& state, RunFor who) : state_(state), who_(who) {
    if (who_ == RunFor::Everyone) {
        ClientRecord lowest;  // SORT-KEY of 20 spaces
        positioned_ = state_.files.clients.start(IndexedFile::Relation::NotLess, lowest.bytes).ok();
    }
    fetch();
}

std::optional<ClientRecord> RunOrder::next() {
    // The client read ahead is read again as it is handed out: one another
    // session deleted meanwhile is skipped, one it changed is printed as it
    // is now.
    while (upcoming_) {
        ClientRecord client;
        client.set(client::kSortKey, upcomingKey_);
        bool onFile = state_.files.clients.read(client.bytes).ok();
        // Comes before the return, so that more() speaks of the client after this one. The read by
        // key above does not upset the walk for everyone, since fetch positions the file anew.
        fetch();
        if (onFile) return client;
    }
    return std::nullopt;
}

std::string_view RunOrder::upcomingTagName() const {
    return upcoming_ && who_ == RunFor::Tagged ? std::string_view(state_.session.tags[upcomingEntry_].name)
                                               : std::string_view{};
}

void RunOrder::fetch() {
    upcoming_.reset();
    ClientRecord client;
    IndexedFile& file = state_.files.clients;
    if (who_ == RunFor::Everyone) {
        // On from the key last handed out, so that a client is never met
        // twice however the file changes meanwhile.
        if (!upcomingKey_.empty())
            positioned_ = file.start(IndexedFile::Relation::Greater, padRight(upcomingKey_, client::kLength)).ok();
        // With BAKER BOB read ahead last, the walk goes on at COLE AGENCY, even if a client was
        // added before BAKER BOB meanwhile. Clients outside the selection are read past; the first
        // readNext that fails ends the run.
        while (positioned_) {
            positioned_ = file.readNext(client.bytes).ok();
            if (positioned_ && inSelection(state_.session.selection, client)) {
                upcoming_ = std::move(client);
                upcomingKey_ = file.lastKey();
                return;
            }
        }
        return;
    }
    // The tags in use end at the first blank sortKey, or at kMaxTags when the table is full.
    while (entry_ < kMaxTags && !isBlank(state_.session.tags[entry_].sortKey)) {
        // entry_ moves on before the read, so a tag whose client is gone is passed over;
        // upcomingEntry_ keeps the place of the one found.
        size_t entry = entry_++;
        client.set(client::kSortKey, state_.session.tags[entry].sortKey);
        if (file.read(client.bytes).ok()) {
            upcoming_ = std::move(client);
            upcomingKey_ = state_.session.tags[entry].sortKey;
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

bool goOnAfterHalt(Screen& screen, const HaltQuestion& question) {
    screen.display(question.at, question.text, question.style);
    if (waitForEndingKey(screen).isEsc()) return false;
    // Erased before the notice is shown, which may stand on one of these lines.
    for (int line = question.firstClearedLine; line <= question.lastClearedLine; ++line)
        screen.eraseLine({line, 1});
    if (!question.notice.empty())
        screen.display(question.noticeAt, question.notice, question.noticeStyle);
    return true;
}

// Looks before it reads, so that a run is not held up when no key is waiting. Reading the key
// keeps it from answering the halt question.
bool haltKeyPressed(Screen& screen) {
    if (!screen.keyPressed()) return false;
    screen.readPcKey();
    return true;
}

namespace {
void reportNotDelivered(Screen& screen, const Printer& printer) {
    screen.ringBell();
    const TextStyle style = brightStyle(colour::kWhite, colour::kBlack);
    screen.eraseLine(kProblemAt);
    screen.eraseLine(kKeptAt);
    screen.display(kProblemAt, padRight(printer.lastProblem(), kLineLength), style);
    if (!printer.lastKeptJob().empty())
        screen.display(kKeptAt, padRight(std::string(kKeptIn) + printer.lastKeptJob() + std::string(kKeptFor), kLineLength),
                       style);
    messageAndKey(screen, kNotDelivered);
    screen.eraseLine(kProblemAt);
    screen.eraseLine(kKeptAt);
}
}  // namespace

bool openPrintJob(Screen& screen, Printer& printer, std::string_view title) {
    if (printer.openOutput(title).ok()) return true;
    reportNotDelivered(screen, printer);
    return false;
}

void closePrintJob(Screen& screen, Printer& printer) {
    if (!printer.close().ok()) reportNotDelivered(screen, printer);
}

}  // namespace meridock
