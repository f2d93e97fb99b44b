// vCard files to import: any bytes through the reader and the card mapping
// of meridock-io, and each card built into a client as the import builds it.
#include "fuzz/fuzz_support.h"
#include "io/import_source.h"
#include "io/vcard.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::asText(data, size);
    VcardFile file = readVcards(text);
    for (const Vcard& card : file.cards) {
        fuzz::check(card.line >= 1, "a card has a line");
        for (const VcardProperty& property : card.properties) {
            fuzz::check(!property.name.empty(), "a property has a name");
            fuzz::check(property.line >= card.line, "a property is on the card's lines");
            // A value written by the export folds and unfolds to itself.
            std::string value = vcardText(property.value);
            std::erase(value, '\r');
            std::string written = vcardLine("NOTE:" + vcardEscape(value));
            VcardFile again = readVcards("BEGIN:VCARD\r\n" + written + "END:VCARD\r\n");
            fuzz::check(again.cards.size() == 1, "a written card reads back");
            const VcardProperty* note = again.cards[0].first("NOTE");
            fuzz::check(note && vcardText(note->value) == value, "a written value reads back");
        }
    }
    std::unique_ptr<ImportSource> source = vcardSource(text);
    std::variant<SourceRow, SourceProblem> item;
    size_t rows = 0;
    while (source->next(item)) {
        const SourceRow* row = std::get_if<SourceRow>(&item);
        if (!row) continue;
        ++rows;
        std::string problem;
        std::optional<ClientEntry> entry = buildEntry(row->values, DefaultKind::Individual, problem);
        fuzz::check(entry.has_value() == problem.empty(), "a client or a reason, not both");
        if (entry) fuzz::check(entry->client.bytes.size() == client::kLength, "a client record is 260 characters");
    }
    fuzz::check(rows == file.cards.size(), "a row for every card");
    return 0;
}
