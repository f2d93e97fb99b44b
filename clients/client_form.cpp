#include "clients/client_form.h"

#include <span>
#include <string>

#include "clients/client_screens.h"
#include "clients/deletion.h"
#include "clients/dialer_front_end.h"
#include "clients/memo.h"
#include "clients/message_line.h"
#include "clients/sort_key.h"
#include "office/main_state.h"
#include "services/base/fixed_text.h"
#include "services/screen/screen.h"
#include "services/services.h"

namespace meridock {

namespace {

constexpr std::string_view kRecordChanged = "Record changed. Hit ENTER if OK. Else, hit ESC";
constexpr std::string_view kDuplicateChange =
    "Change=Duplicate name. Please ALTER name. Hit ENTER.";
constexpr std::string_view kAddAnother = "Hit ENTER to add another or hit ESC to stop.";
constexpr std::string_view kDeleteQuestion = "Hit ENTER to delete the record. ESC to not delete.";
constexpr std::string_view kExistingName = "Name is existing name. ENTER=retry. ESC=stop.";

constexpr TextStyle kFieldStyle = brightStyle(colour::kWhite, colour::kBlue);
constexpr TextStyle kSlashStyle = brightStyle(colour::kWhite, colour::kBlack);

// One place of a form: an input field over a span of the client record, or
// (no span) a literal shown between fields.
struct FormPlace {
    int line, column;
    FieldSpan span{0, 0};
    bool numeric = false;
    bool autoSkip = false;
    std::string_view literal{};
};

constexpr FieldSpan kBirthMonth{client::kBirthDate.offset, 2};
constexpr FieldSpan kBirthDay{client::kBirthDate.offset + 2, 2};
constexpr FieldSpan kBirthYear{client::kBirthDate.offset + 4, 2};

constexpr FormPlace kIndividualForm[] = {
    {6, 32, client::kTitle},
    {7, 32, client::kName},
    {8, 32, client::kSuffix},
    {9, 32, client::kSalutationName},
    {10, 32, client::kAddress1},
    {11, 32, client::kAddress2},
    {12, 32, client::kCity},
    {13, 32, client::kState, false, true},
    {14, 32, client::kZip},
    {15, 32, client::kHomePhone},
    {16, 32, client::kWorkPhone},
    {17, 32, client::kComment},
    {18, 32, kBirthMonth, true, true},
    {.line = 18, .column = 34, .literal = "/"},
    {18, 35, kBirthDay, true, true},
    {.line = 18, .column = 37, .literal = "/"},
    {18, 38, kBirthYear, true, true},
};

constexpr FormPlace kCompanyForm[] = {
    {7, 32, client::kName},
    {8, 32, client::kAddress1},
    {9, 32, client::kAddress2},
    {10, 32, client::kCity},
    {11, 32, client::kState, false, true},
    {12, 32, client::kZip},
    {13, 32, client::kContact},
    {14, 32, client::kSalutationName},
    {15, 32, client::kWorkPhone},
    {16, 32, client::kComment},
};

Form buildForm(std::span<const FormPlace> places) {
    Form form;
    for (const FormPlace& p : places) {
        form.entries.push_back(entry::at(p.line, p.column));
        int length = static_cast<int>(p.span.length);
        if (!p.literal.empty())
            form.entries.push_back(entry::literal(p.literal, kSlashStyle));
        else if (p.numeric)
            form.entries.push_back(entry::editNumeric(length, kFieldStyle, p.autoSkip));
        else
            form.entries.push_back(entry::edit(length, kFieldStyle, p.autoSkip));
    }
    return form;
}

// The places and the form of a record's kind.
std::span<const FormPlace> placesFor(const ClientRecord& client) {
    if (client.isCompany()) return kCompanyForm;
    return kIndividualForm;
}

const Form& formFor(const ClientRecord& client) {
    static const Form individual = buildForm(kIndividualForm);
    static const Form company = buildForm(kCompanyForm);
    return client.isCompany() ? company : individual;
}

// The form record: the fields of the places back to back.
std::string formRecord(std::span<const FormPlace> places, const ClientRecord& client) {
    std::string record;
    for (const FormPlace& p : places) record += client.get(p.span);
    return record;
}

void storeFormRecord(std::span<const FormPlace> places, std::string_view record,
                     ClientRecord& client) {
    size_t at = 0;
    for (const FormPlace& p : places) {
        client.set(p.span, record.substr(at, p.span.length));
        at += p.span.length;
    }
}

// What finishing the form (ESC) leads to.
enum class Finish { AcceptAgain, ShowAgain, AddAnother, BrowseList, MainMenu };

class ClientForm {
public:
    ClientForm(MainState& state, const ClientRecord& client, bool changing)
        : state_(state),
          screen_(state.services.screen),
          working_(client),
          readCopy_(client),
          changing_(changing) {}

    // Runs the form until it hands control on.
    Finish run() {
        bool paint = true;
        for (;;) {
            if (paint) show();
            paint = false;
            KeyStatus key = accept();
            if (changing_) {
                if (key.isFunction(7)) {
                    editMemo(state_, readCopy_.sortKey());
                    paint = true;
                    continue;
                }
                if (key.isFunction(5)) {
                    dialClient(state_, working_);
                    paint = true;
                    continue;
                }
                if (key.isFunction(9)) {
                    if (messageAndKey(screen_, kDeleteQuestion)) continue;
                    deleteClient(state_, readCopy_.sortKey());
                    return Finish::BrowseList;
                }
                if (key.isFunction(keynumber::kPgUp) || key.isFunction(keynumber::kPgDn)) {
                    step(key.isFunction(keynumber::kPgDn));
                    paint = true;
                    continue;
                }
            }
            if (!key.isEsc()) continue;  // ENTER and the rest never save
            switch (Finish f = changing_ ? finishChanging() : finishAdding()) {
                case Finish::AcceptAgain:
                    break;
                case Finish::ShowAgain:
                    paint = true;
                    break;
                default:
                    return f;
            }
        }
    }

private:
    void show() {
        runScreenProgram(state_.services, working_.isCompany() ? "COMPANY" : "INDIV");
        if (changing_)
            screen_.display({23, 36}, "F7=Memo Field", style(colour::kYellow, colour::kRed));
        else
            screen_.display({22, 36}, std::string(16, ' '), style(colour::kWhite, colour::kRed));
    }

    // The form of the client's kind (stepping may go from one kind to the
    // other).
    KeyStatus accept() {
        std::span<const FormPlace> places = placesFor(working_);
        const Form& form = formFor(working_);
        std::string record = formRecord(places, working_);
        screen_.showForm(form, record);
        screen_.acceptForm(form, record);
        storeFormRecord(places, record, working_);
        return screen_.keyStatus();
    }

    void buildKey() {
        working_.set(client::kSortKey,
                     buildSortKey(working_.get(client::kName), working_.isCompany()));
    }

    // A write the disk refused for a reason other than the key: said, so
    // that nothing is lost without a word. True when the user gives up (ESC).
    bool notSaved(FileStatus status) {
        screen_.ringBell();
        return messageAndKey(screen_, "Record not saved (file status " + status.text() +
                                          "). ENTER=retry. ESC=stop.");
    }

    Finish finishAdding() {
        if (isBlank(working_.get(client::kName))) return Finish::MainMenu;
        buildKey();
        FileStatus written = state_.files.clients.write(working_.bytes);
        if (written.ok()) {
            dropStrayMemo(state_, working_.sortKey());
            return messageAndKey(screen_, kAddAnother) ? Finish::MainMenu : Finish::AddAnother;
        }
        if (written.invalidKey()) {
            screen_.ringBell();
            return messageAndKey(screen_, kExistingName) ? Finish::MainMenu : Finish::AcceptAgain;
        }
        return notSaved(written) ? Finish::MainMenu : Finish::AcceptAgain;
    }

    Finish finishChanging() {
        if (isBlank(working_.get(client::kName))) return Finish::MainMenu;
        buildKey();
        if (working_ == readCopy_) return Finish::BrowseList;
        if (messageAndKey(screen_, kRecordChanged)) {
            working_ = readCopy_;
            return Finish::ShowAgain;
        }
        IndexedFile& file = state_.files.clients;
        if (working_.sortKey() == readCopy_.sortKey()) {
            FileStatus rewritten = file.rewrite(working_.bytes);
            if (rewritten.ok()) return Finish::BrowseList;
            return notSaved(rewritten) ? Finish::BrowseList : Finish::ShowAgain;
        }
        FileStatus written = file.write(working_.bytes);
        if (written.invalidKey()) {
            screen_.ringBell();
            messageAndKey(screen_, kDuplicateChange);
            return Finish::ShowAgain;
        }
        if (!written.ok()) return notSaved(written) ? Finish::BrowseList : Finish::ShowAgain;
        // Moved to the new key: the old record goes, the memo comes along.
        std::string old = readCopy_.bytes;
        if (file.start(IndexedFile::Relation::Equal, old).ok() && file.readNext(old).ok() &&
            file.deleteRecord(old).ok())
            moveMemo(state_, readCopy_.sortKey(), working_.sortKey());
        return Finish::BrowseList;
    }

    // PgDn / PgUp: the next or previous client of the selection in key order
    // from the one read; at either end the client as read is shown again.
    // Typed changes are dropped.
    void step(bool forward) {
        IndexedFile& file = state_.files.clients;
        ClientRecord next;
        FileStatus status =
            file.start(forward ? IndexedFile::Relation::Greater : IndexedFile::Relation::Less,
                       readCopy_.bytes);
        while (status.ok()) {
            status = forward ? file.readNext(next.bytes) : file.readPrevious(next.bytes);
            if (status.ok() && inSelection(state_.session.selection, next)) {
                readCopy_ = next;
                break;
            }
        }
        working_ = readCopy_;
    }

    MainState& state_;
    Screen& screen_;
    ClientRecord working_;
    ClientRecord readCopy_;
    bool changing_;
};

}  // namespace

void addClients(MainState& state, ClientKind kind) {
    for (;;) {
        ClientRecord fresh;
        if (kind == ClientKind::Company) fresh.set(client::kRecordType, "CO");
        if (ClientForm(state, fresh, false).run() != Finish::AddAnother) return;
    }
}

BackTo changeClient(MainState& state, std::string_view sortKey) {
    ClientRecord client;
    client.set(client::kSortKey, sortKey);
    IndexedFile& file = state.files.clients;
    if (!file.start(IndexedFile::Relation::Equal, client.bytes).ok() ||
        !file.readNext(client.bytes).ok())
        return BackTo::BrowseList;
    return ClientForm(state, client, true).run() == Finish::MainMenu ? BackTo::MainMenu
                                                                     : BackTo::BrowseList;
}

}  // namespace meridock
