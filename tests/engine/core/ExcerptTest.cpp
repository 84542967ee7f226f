/*
 * Runs Excerpt over a table of texts and byte limits and compares each result with the exact
 * string expected.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Excerpt.h"

namespace {

TEST(Excerpt, QuotesShortTextAsItIsAndCutsLongTextOnceWithItsLength) {
    struct Case {
        std::string Text;
        std::size_t Most;
        std::string Expected;
    };
    // With a limit of 80, 80 bytes pass whole and 81 are cut. Control bytes and broken UTF-8
    // become hex escapes, while a valid two-byte character stays.
    const Case cases[] = {
        {"wait 3", 80, "wait 3"},
        {std::string(80, 'a'), 80, std::string(80, 'a')},
        {std::string(81, 'a'), 80, std::string(80, 'a') + "... (81 bytes)"},
        {std::string("a\0b", 3), 80, "a\\x00b"},
        {"tab\there\x1b[2J", 80, "tab\\x09here\\x1b[2J"},
        {"caf\xc3\xa9", 80, "caf\xc3\xa9"},
        {"bad \xc3(", 80, "bad \\xc3("},
        {"\xff\xfe", 80, "\\xff\\xfe"},
        // A character is never split: it goes with the cut.
        {"ab\xc3\xa9", 3, "ab... (4 bytes)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Engine::Excerpt(c.Text, c.Most), c.Expected) << c.Expected;
    }
}

}  // namespace
