/*
 * Runs a table of written numbers through formPhoneNumber and compares the number and extension
 * that come back.
 */
#include "io/phone_number.h"

#include <gtest/gtest.h>

namespace meridock {
namespace {

TEST(PhoneNumberTest, NumbersFromOtherProgramsInTheFormsForm) {
    // A `number` of nullopt means that the input must be refused; the extension is then not
    // compared.
    struct Case {
        const char* given;
        std::optional<std::string> number;
        std::string extension;
    };
    const Case cases[] = {
        // Numbers that fit stay as written: round trips stay exact.
        {"802-555-0177", "802-555-0177", ""},
        {"555-0101", "555-0101", ""},
        {"(802)5550177", "(802)5550177", ""},
        {" 802.555.0177 ", "802.555.0177", ""},
        // Longer ones, and URIs, are taken apart.
        {"(845) 555-0123", "845-555-0123", ""},
        {"+1 802 555 0177", "802-555-0177", ""},
        {"1-800-555-0199", "800-555-0199", ""},
        {"802 . 555 . 0177", "802-555-0177", ""},
        {"tel:+1-802-555-0144", "802-555-0144", ""},
        {"TEL:802-555-0199;ext=12", "802-555-0199", "12"},
        {"tel:555-0112", "555-0112", ""},
        // What does not fit even so.
        {"+44 20 7946 0958", std::nullopt, ""},
        {"802-555-0177 ext 4", std::nullopt, ""},
        {"555 0101 0102 0103", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Names the input in a failure message, which the shared loop body could not show.
        SCOPED_TRACE(c.given);
        std::optional<PhoneNumber> phone = formPhoneNumber(c.given);
        // ASSERT ends the test on a mismatch, so past the `continue` below both optionals are
        // known to hold a value and may be dereferenced.
        ASSERT_EQ(phone.has_value(), c.number.has_value());
        if (!phone) continue;
        EXPECT_EQ(phone->number, *c.number);
        EXPECT_EQ(phone->extension, c.extension);
    }
}

}  // namespace
}  // namespace meridock
