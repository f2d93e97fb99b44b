#pragma once
#include <string>
#include <vector>

#include "io/exchange_fields.h"

namespace meridock {

// Clients that are probably the same person or company.
struct DuplicateGroup {
    enum class Reason { SurnameAndZip, Telephone, Name };
    Reason reason;
    std::string shared;                // what they share, as shown: "SMITH 44001"
    std::vector<ClientRecord> clients;  // two or more, in key order
};

// Groups of clients with, in this order of reasons:
//  - the same surname (the first word of SORT-KEY) and zip (individuals; the
//    first five digits of a zip of digits, else the zip as written);
//  - the same telephone number, home or work, by its digits (the last ten
//    when there are more; numbers of fewer than seven digits are left out);
//  - names that differ only in case, spacing or punctuation (a company's
//    leading "The" left out).
// Within a reason, groups are in the order of what they share.
std::vector<DuplicateGroup> findDuplicates(const std::vector<ClientEntry>& entries);

// The report: a heading line for each group and a line for each client
// (SORT-KEY, NAME, ZIP and telephones), then the number of groups. UTF-8.
std::string duplicateReport(const std::vector<DuplicateGroup>& groups);

}  // namespace meridock
