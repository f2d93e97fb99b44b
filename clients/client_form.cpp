#include "clients/client_form.h"

#include <span>
#include <string>

#include "clients/client_screens.h"
#include "clients/deletion.h"
#include "clients/dialer_front_end.h"
#include "clients/memo.h"
#include "clients/message_line.h"
#include "clients/other_sessions.h"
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

// The form of one client. Changing, it keeps the record exactly as read and
// the key it is stored under: every change goes to that key and only while
// the stored record is still the one read (checked in the change itself).
// When another session got there first nothing is written and the agent
// chooses (other_sessions.h); typed changes are never dropped without that
// choice.
class ClientForm {
public:
    ClientForm(MainState& state, const ClientRecord& client, std::string_view storedKey, bool changing)
        : state_(state),
          screen_(state.services.screen),
          readCopy_(client),
          storedKey_(storedKey),
          changing_(changing) {
        working_ = addressed(readCopy_);
    }

    // Runs the form until it hands control on.
    Finish run() {
        bool paint = true;
        for (;;) {
            if (paint) show();
            paint = false;
            KeyStatus key = accept();
            if (changing_) {
                if (key.isFunction(7)) {
                    editMemo(state_, storedKey_);
                    paint = true;
                    continue;
                }
                if (key.isFunction(5)) {
                    dialClient(state_, working_);
                    // Without its files again the form cannot go on: the
                    // main menu then ends the program.
                    if (!reopenDataFiles(screen_, state_.files)) return Finish::MainMenu;
                    paint = true;
                    continue;
                }
                if (key.isFunction(9)) {
                    if (messageAndKey(screen_, kDeleteQuestion)) continue;
                    if (deleteShown() == Finish::BrowseList) return Finish::BrowseList;
                    paint = true;
                    continue;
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

    // The record with the key it is stored under in its key span: what the
    // file's operations address. The same record unless the file was made
    // by hand with a record under another key than its own.
    ClientRecord addressed(ClientRecord record) const {
        if (changing_) record.set(client::kSortKey, storedKey_);
        return record;
    }

    // The record under the stored key as it is now; false when it is gone.
    bool readAgain() {
        ClientRecord current;
        current.set(client::kSortKey, storedKey_);
        if (!state_.files.clients.read(current.bytes).ok()) return false;
        readCopy_ = current;
        return true;
    }

    // A write the disk refused for a reason other than the key: said, so
    // that nothing is lost without a word. True when the user gives up (ESC).
    bool notSaved(FileStatus status) {
        screen_.ringBell();
        return messageAndKey(screen_, "Record not saved (file status " + status.text() +
                                          "). ENTER=retry. ESC=stop.");
    }

    Finish duplicateName() {
        screen_.ringBell();
        messageAndKey(screen_, kDuplicateChange);
        return Finish::ShowAgain;
    }

    Finish finishAdding() {
        if (isBlank(working_.get(client::kName))) return Finish::MainMenu;
        buildKey();
        FileStatus written = state_.files.clients.write(working_.bytes);
        if (written.ok()) {
            // A stray memo the disk will not remove is left to the new
            // client, shown in its memo window: nothing is lost, so the
            // answer is not needed.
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
        if (working_ == addressed(readCopy_)) return Finish::BrowseList;
        if (messageAndKey(screen_, kRecordChanged)) {
            working_ = addressed(readCopy_);
            return Finish::ShowAgain;
        }
        return save();
    }

    // The form's client over the record as read: rewritten in place, or
    // moved to its new key with its memo. A client another session changed
    // or deleted meanwhile is put to the agent.
    Finish save() {
        for (;;) {
            FileStatus saved = store();
            if (saved.ok()) return Finish::BrowseList;
            if (saved == status::kDuplicateKey) return duplicateName();
            if (saved == status::kChangedMeanwhile) {
                if (!readAgain()) continue;  // deleted just now: asked as deleted
                if (messageAndKey(screen_, other_session::kChanged)) {
                    working_ = addressed(readCopy_);
                    return Finish::ShowAgain;
                }
                continue;  // ENTER: this version over the one just read
            }
            if (saved == status::kNoRecord) return addAgain();
            return notSaved(saved) ? Finish::BrowseList : Finish::ShowAgain;
        }
    }

    FileStatus store() {
        IndexedFile& file = state_.files.clients;
        if (working_.sortKey() == storedKey_) return file.rewrite(working_.bytes, readCopy_.bytes);
        if (readCopy_.sortKey() != storedKey_) {
            // Held under another key than its own: it first gets its stored
            // key, so that the change of key leaves exactly that record.
            ClientRecord mended = addressed(readCopy_);
            FileStatus kept = file.rewrite(mended.bytes, readCopy_.bytes);
            if (!kept.ok()) return kept;
            readCopy_ = mended;
        }
        FileStatus moved = file.changeKey(working_.bytes, readCopy_.bytes);
        if (moved.ok()) {
            moveMemo(state_, storedKey_, working_.sortKey());
            storedKey_ = working_.sortKey();
            readCopy_ = working_;
        }
        return moved;
    }

    // The client was deleted by another session: added again from the
    // form (ENTER), or left deleted (ESC), its memo with it.
    Finish addAgain() {
        if (messageAndKey(screen_, other_session::kDeleted)) {
            ClientRecord current;
            current.set(client::kSortKey, storedKey_);
            if (state_.files.clients.read(current.bytes) == status::kNoRecord) dropMemoOfDeleted(state_, storedKey_);
            return Finish::BrowseList;
        }
        FileStatus added = state_.files.clients.write(working_.bytes);
        if (added == status::kDuplicateKey) return duplicateName();
        if (!added.ok()) return notSaved(added) ? Finish::BrowseList : Finish::ShowAgain;
        if (working_.sortKey() != storedKey_) moveMemo(state_, storedKey_, working_.sortKey());
        storedKey_ = working_.sortKey();
        readCopy_ = working_;
        return Finish::BrowseList;
    }

    // F9 after the question: the client as read goes, with its memo. One
    // that another session changed meanwhile is put to the agent; one it
    // deleted is gone as asked. BrowseList when done, ShowAgain to show the
    // other version on the form.
    Finish deleteShown() {
        for (;;) {
            FileStatus deleted = deleteClient(state_, storedKey_, readCopy_);
            if (deleted != status::kChangedMeanwhile) return Finish::BrowseList;
            if (!readAgain()) return Finish::BrowseList;
            if (messageAndKey(screen_, other_session::kChangedBeforeDelete)) {
                working_ = addressed(readCopy_);
                return Finish::ShowAgain;
            }
        }
    }

    // PgDn / PgUp: the next or previous client of the selection in key order
    // from the one read; at either end the client as read is shown again.
    // Typed changes are dropped.
    void step(bool forward) {
        IndexedFile& file = state_.files.clients;
        ClientRecord next;
        FileStatus status =
            file.start(forward ? IndexedFile::Relation::Greater : IndexedFile::Relation::Less,
                       addressed(readCopy_).bytes);
        while (status.ok()) {
            status = forward ? file.readNext(next.bytes) : file.readPrevious(next.bytes);
            if (status.ok() && inSelection(state_.session.selection, next)) {
                readCopy_ = next;
                storedKey_ = file.lastKey();
                break;
            }
        }
        working_ = addressed(readCopy_);
    }

    MainState& state_;
    Screen& screen_;
    ClientRecord readCopy_;
    std::string storedKey_;
    bool changing_;
    ClientRecord working_;
};

}  // namespace

void addClients(MainState& state, ClientKind kind) {
    for (;;) {
        ClientRecord fresh;
        if (kind == ClientKind::Company) fresh.set(client::kRecordType, "CO");
        if (ClientForm(state, fresh, {}, false).run() != Finish::AddAnother) return;
    }
}

BackTo changeClient(MainState& state, std::string_view storedKey) {
    ClientRecord client;
    client.set(client::kSortKey, storedKey);
    if (!state.files.clients.read(client.bytes).ok()) return BackTo::BrowseList;
    std::string key = padRight(storedKey, client::kSortKey.length);
    return ClientForm(state, client, key, true).run() == Finish::MainMenu ? BackTo::MainMenu
                                                                          : BackTo::BrowseList;
}

}  // namespace meridock
