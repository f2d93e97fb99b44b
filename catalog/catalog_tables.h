/*
 * Constant data that leads from a category number to a range of letter numbers, and from a letter
 * number to its description. Both numbers count from 1 while the arrays count from 0, so lookups
 * subtract one. The menu, the list and the preview all read these tables, and the check at the end
 * runs at compile time, so an edit that leaves a gap, an overlap or an oversized text stops the
 * build.
 */
#pragma once
#include <array>
#include <string_view>

namespace meridock {

// The catalog's fixed tables: 8 categories of consecutive letter numbers and
// the 30-character description of each of the 100 letters.

constexpr int kLetterCount = 100;
constexpr int kCategoryCount = 8;
// Width of the title field above the letter list. The menu box has a narrower field of 27 columns,
// so a new name should fit that as well.
constexpr size_t kCategoryNameLength = 30;
// Also the width of the bar in the letter list, which has to cover a whole description.
constexpr size_t kDescriptionLength = 30;

struct Category {
    std::string_view name;
    // Both ends belong to the category: 67 to 86 is 86 - 67 + 1 = 20 letters.
    int firstLetter;
    int lastLetter;
    constexpr int letterCount() const { return lastLetter - firstLetter + 1; }
};

// Category n is at index n - 1. Moving a letter from one category to the next means changing the
// end of one and the start of the other together.
inline constexpr std::array<Category, kCategoryCount> kCategories{{
    {"THE PROSPECTOR", 1, 6},
    {"THE REFERRAL", 7, 15},
    {"INDIVIDUAL NEEDS", 16, 24},
    {"FAMILY NEEDS", 25, 37},
    {"ESTATE PLANNING", 38, 49},
    {"THE BUSINESS MARKET", 50, 66},
    {"POLICY SERVICE", 67, 86},
    {"HEALTH COVERAGES", 87, 100},
}};

// Index 0 is letter 1.
inline constexpr std::array<std::string_view, kLetterCount> kDescriptions{
    "NEWCOMER TO CITY",
    "WASTEBASKET",
    "CONGRATS. ON PROMOTION",
    "CO. FINANCIAL PLANS",
    "BUS. INS. LUNCHEON REQUEST",
    "INTRO ON FINANCIAL SERVICES",
    "REFERRAL FROM ACQUAINTANCE",
    "BUSINESS REFERRAL",
    "REQUEST FOR OTHER NAMES",
    "SEND LETTER OF INTRO",
    "REFER BY OTHER CLIENT",
    "INTRO (CENTER OF INFLUENCE)",
    "REFER BY OTHER CLIENT",
    "REFER BY RELATIVE",
    "REFER BY NEIGHBOR",
    "NEW BABY",
    "LOW RATES FOR CHILD",
    "HIGH SCHOOL GRAD",
    "COLLEGE STUDENT",
    "NEW DOCTOR",
    "NEW COLLEGE GRAD",
    "FIRST FULLTIME JOB",
    "INVESTING WAGES",
    "PAYING YOURSELF",
    "NEWLYWEDS",
    "NEW PARENT",
    "NEW PARENT",
    "WIDOW INFO",
    "GATHER FAMILY INFO",
    "READJUST INCOME",
    "GET INCOME, KEEP PRINCIPAL",
    "MORTGAGE PROTECTION",
    "NEW HOME PROTECTION",
    "WIFE INSURANCE",
    "EDUCATION FUND",
    "SOCIAL SECURITY",
    "FAMILY SECURITY",
    "TAX-ESTATE ADVICE FOR FRIEND",
    "YOUNG PROFESSIONAL",
    "THE FARMER",
    "PERSONAL FINANCIAL PLANNING",
    "GRANDCHILD'S EDUCATION",
    "NEW TAX LAWS",
    "CHARITABLE GIFTS",
    "TAX PLANNING",
    "BUILD RETIREMENT INCOME",
    "TAX LAWS HURT RETIREMENT?",
    "TAX SHELTER ANNUITY",
    "I. R. A. ACCOUNTS",
    "BUSINESS SURVIVAL AFTER DEATH",
    "BUSINESS VALUE AFTER DEATH",
    "PARTNERSHIP SURVIVOR",
    "CLOSE CORP-STOCKHOLDER",
    "CLOSE CORP.",
    "KEY EMPLOYEE LOSS",
    "MEDICAL PRACTICE",
    "INSURANCE IS FRINGE BENEFIT",
    "GROUP INS.",
    "GROUP INS.",
    "GROUP INS.",
    "ASSOCIATION GROUP INS.",
    "GROUP PENSION ADVICE",
    "EMPLOYEE BENEFIT PACKAGE",
    "BUILDING LOYALTY. EMPLOYEES",
    "EMPLOYEE INFORMATION REQUEST",
    "DEDUCTION (IRA)",
    "RENEWAL FAILURE",
    "POLICY REVIEW FOR CHANGES",
    "REPLACEMENT WARNING",
    "UNIVERSAL LIFE ADVANTAGES",
    "NEW AGENT SERVICING ACCT.",
    "NEW AGENT ASSIGNMENT",
    "TERM CONVERSION",
    "GRACE PERIOD WARNING",
    "NEW COVERAGE CONVERSI0N",
    "ANNUAL REVIEW",
    "EXCHANGE OPTIONS",
    "HOLIDAY GREETINGS",
    "WEDDING ANNIV.",
    "BIRTHDAY GREETING",
    "SYMPATHY",
    "AFTER SALE ACTION",
    "AFTER SALE ACTION",
    "THANK YOU FOR BUSINESS",
    "THANK YOU RETIREMENT BUS.",
    "UNSUCCESSFUL CLOSING",
    "MAJOR MEDICAL",
    "DISAB. INCOME",
    "DISAB. INCOME",
    "DISAB. INCOME",
    "D. I. KEY EMPLOYEE",
    "D. I. MORTGAGE",
    "D. I. SELF-EMPLOYEED",
    "BUSINESS OVERHEAD PROTECTION",
    "BUSINESS OVERHEAD PROTECTION",
    "EMPLOYEE PROTECTION",
    "PAYROLL DEDUCTION: INSUR.",
    "ACCIDENT COVERAGE",
    "D. I. CAREER WOMEN",
    "MAJOR MEDICAL-FARMS",
};

// The letter must be 1 to 100, as nothing is checked here; letter 75 reads index 74.
constexpr std::string_view description(int letter) { return kDescriptions[letter - 1]; }

// The categories cover letters 1-100 in order, and every name fits its field.
constexpr bool tablesAreConsistent() {
    // The letter number the next category has to start with: 1, then 7, then 16, and 101 after the
    // last category.
    int next = 1;
    for (const Category& category : kCategories) {
        // The first test catches gaps and overlaps, the second a category without letters.
        if (category.firstLetter != next || category.lastLetter < category.firstLetter ||
            category.name.size() > kCategoryNameLength)
            return false;
        next = category.lastLetter + 1;
    }
    // With fewer than 100 descriptions the array would be filled up with empty texts, which this
    // loop turns into a build error; more than 100 do not compile at all.
    for (std::string_view text : kDescriptions)
        if (text.empty() || text.size() > kDescriptionLength) return false;
    // The last category has to end exactly at the last letter, so none is left without a category.
    return next == kLetterCount + 1;
}
static_assert(tablesAreConsistent());

}  // namespace meridock
