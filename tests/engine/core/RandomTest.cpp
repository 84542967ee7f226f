/*
 * Checks the random source through its static calls: integer draws that include the lower bound
 * and leave out the upper, the answer for an empty range, and sequences that repeat for a seed. No
 * generator object is passed around, so a test that needs known draws seeds first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "engine/core/Random.h"

using Engine::Random;

TEST(Random, RangeIsUniformWithinMinAndMaxExcluded) {
    Random::Seed(7);
    std::map<int, int> counts;
    constexpr int Draws = 60000;
    for (int i = 0; i < Draws; ++i) {
        const int value = Random::Range(-2, 4);
        ASSERT_GE(value, -2);
        ASSERT_LT(value, 4);
        ++counts[value];
    }
    // A value that was never drawn has no entry in the map, so the loop below could not miss it;
    // this count does.
    ASSERT_EQ(counts.size(), 6u);
    // The six values from -2 to 3 share 60000 draws, so each expects 10000, give or take 500.
    for (const auto& [value, count] : counts) {
        EXPECT_NEAR(count, Draws / 6, Draws / 6 / 20) << "value " << value;
    }
}

TEST(Random, AnEmptyRangeAnswersMin) {
    // An equal or reversed pair counts as empty. The last pair also has a difference too large for
    // an int.
    const std::vector<std::pair<int, int>> ranges = {{5, 5}, {5, 3}, {0, 0}, {INT_MAX, INT_MIN}};
    for (const auto& [min, max] : ranges) {
        EXPECT_EQ(Random::Range(min, max), min) << min << ", " << max;
    }
    EXPECT_EQ(Random::Range(3, 4), 3) << "a range of one value";
}

TEST(Random, TheWidestRangeStaysInBounds) {
    Random::Seed(1);
    for (int i = 0; i < 1000; ++i) {
        const int value = Random::Range(INT_MIN, INT_MAX);
        EXPECT_LT(value, INT_MAX);
    }
}

TEST(Random, ASeedGivesTheSameDrawsEverywhere) {
    auto draws = [](std::uint32_t seed) {
        Random::Seed(seed);
        std::vector<int> values;
        for (int i = 0; i < 8; ++i) {
            values.push_back(Random::Range(0, 100));
        }
        return values;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
    // Pinned, so a change of generator or reduction that would alter seeded runs shows here.
    EXPECT_EQ(draws(42), (std::vector<int>{42, 67, 76, 14, 26, 35, 20, 24}));
}
