#include "io/key_lines.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace meridock {
namespace {

// Keys met in a random order, many of them again: every one met before
// gives the line it was first met on, whether it is held in memory or went
// to the file past the memory's slots.
TEST(KeyLinesTest, EveryKeyMetAgainGivesItsFirstLine) {
    for (size_t slots : {size_t(16), size_t(1024), KeyLines::kHeldSlots}) {
        SCOPED_TRACE(slots);
        KeyLines keys(slots);
        std::map<std::string, int> first;
        std::mt19937 random(7);
        for (int line = 1; line <= 30000; ++line) {
            std::string key = "KEY " + std::to_string(random() % 20000);
            key.resize(20, ' ');
            auto known = first.find(key);
            int expected = known == first.end() ? 0 : known->second;
            ASSERT_EQ(keys.earlier(key, line), expected) << key;
            first.emplace(key, line);
        }
    }
}

}  // namespace
}  // namespace meridock
