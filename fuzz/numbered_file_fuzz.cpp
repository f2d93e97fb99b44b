// Numbered-record reading: any bytes as a file of numbered records (the
// catalog's 1512-character records and short ones), read in order and from
// record numbers taken from the input.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "services/base/settings.h"
#include "services/files/numbered_file.h"

using namespace meridock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    long starts[2] = {1, 1};
    if (size >= sizeof starts) std::memcpy(starts, data, sizeof starts);
    fuzz::writeFile("RECORDS.INF", fuzz::asText(data, size));
    const Settings settings;
    for (size_t length : {size_t{1512}, size_t{3}}) {
        NumberedFile file(settings, length);
        fuzz::check(file.openInput("records.inf").ok(), "the file opens");
        for (long start : starts) {
            if (!file.start(start).ok()) continue;
            std::string record;
            long number = 0, previous = 0;
            size_t records = 0;
            while (file.readNext(record, number).ok()) {
                fuzz::check(record.size() == length, "a record is the record length");
                fuzz::check(number > previous, "numbers go up");
                fuzz::check(++records <= size / (length + 2) + 1, "the records end");
                previous = number;
            }
        }
        fuzz::check(file.close().ok(), "a file read closes");
    }
    return 0;
}
