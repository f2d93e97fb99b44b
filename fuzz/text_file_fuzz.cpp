// Text-line reading: any bytes as a file read through record areas of the
// main program (80) and the editor (100).
#include "fuzz/fuzz_support.h"
#include "services/base/settings.h"
#include "services/files/text_file.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("LINES.TXT", fuzz::asText(data, size));
    const Settings settings;
    for (size_t length : {size_t{80}, size_t{100}}) {
        TextFile file(settings, length);
        fuzz::check(file.openInput("lines.txt").ok(), "the file opens");
        std::string record;
        FileStatus read;
        size_t records = 0;
        // A byte makes at most one tab stop of characters: more records than
        // that would be a reader going round in circles.
        const size_t limit = size * 8 / length + size + 2;
        while ((read = file.readNext(record)).ok()) {
            fuzz::check(record.size() == length, "a record is the record length");
            fuzz::check(++records <= limit, "the records end");
        }
        fuzz::check(read.atEnd(), "the end of the file is the end");
        fuzz::check(file.readNext(record).atEnd(), "reading past the end stays at the end");
        fuzz::check(file.close().ok(), "the file closes");
    }
    return 0;
}
