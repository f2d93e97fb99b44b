// CSV files to import: any bytes through the reader and the mapping of
// meridock-io, and each row built into a client as the import builds it.
#include "fuzz/fuzz_support.h"
#include "io/csv.h"
#include "io/import_source.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::asText(data, size);
    CsvTable table = readCsv(text);
    int lastLine = 0;
    for (const CsvRow& row : table.rows) {
        fuzz::check(row.line > lastLine, "rows come in the order of their lines");
        lastLine = row.line;
        fuzz::check(!row.fields.empty(), "a row has a field");
        // What the export writes reads back as it was, guarded cells and all.
        std::vector<std::string> guarded;
        for (const std::string& field : row.fields) {
            fuzz::check(unguardedCell(guardedCell(field)) == field, "a guarded cell gives its value back");
            fuzz::check(textCellValue(textCell(field)) == field, "a text cell gives its value back");
            guarded.push_back(guardedCell(field));
        }
        // After a first row, as the export writes them (a byte-order mark
        // only counts at the start of a file).
        CsvTable again = readCsv("H\r\n" + csvRow(guarded));
        fuzz::check(again.problems.empty() && again.rows.size() == 2, "a written row reads as one row");
        fuzz::check(again.rows[1].fields == guarded, "a written row reads back");
    }
    for (const CsvProblem& problem : table.problems) fuzz::check(problem.line >= 1, "a problem has a line");

    std::string error;
    std::unique_ptr<ImportSource> source = csvSource(text, {}, error);
    fuzz::check((source != nullptr) != !error.empty(), "rows or an error, not both");
    if (!source) return 0;
    std::variant<SourceRow, SourceProblem> item;
    size_t offset = 0;
    while (source->next(item)) {
        fuzz::check(source->offset() >= offset && source->offset() <= text.size(), "the reading moves on");
        offset = source->offset();
        const SourceRow* row = std::get_if<SourceRow>(&item);
        if (!row) continue;
        std::string problem;
        std::optional<ClientEntry> entry = buildEntry(row->values, DefaultKind::Individual, problem);
        fuzz::check(entry.has_value() == problem.empty(), "a client or a reason, not both");
        if (entry) {
            fuzz::check(entry->client.bytes.size() == client::kLength, "a client record is 260 characters");
            fuzz::check(entry->memo.bytes.size() == memo::kLength, "a memo record is 500 characters");
        }
    }
    return 0;
}
