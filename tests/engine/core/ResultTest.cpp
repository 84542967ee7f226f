/*
 * Checks Result with a move-only value, which Parse returns as a pointer to the text's length or
 * as an error, and Result without a value, which tells only success or failure.
 */
#include "engine/core/Result.h"

#include <memory>
#include <string>
#include <variant>

#include <gtest/gtest.h>

namespace {

Engine::Result<std::unique_ptr<int>> Parse(const std::string& text) {
    if (text.empty()) {
        return Engine::Result<std::unique_ptr<int>>::Failure("input.txt: empty");
    }
    return std::make_unique<int>(static_cast<int>(text.size()));
}

}  // namespace

TEST(Result, CarriesAMoveOnlyValueOrTheErrorThatNamesTheFile) {
    auto good = Parse("abc");
    ASSERT_TRUE(good.Ok());
    // The first star reaches the unique_ptr inside the result, the second the int it owns.
    EXPECT_EQ(**good, 3);
    // A unique_ptr cannot be copied, so the result itself is moved from to give it up.
    std::unique_ptr<int> taken = std::move(good).Value();
    EXPECT_EQ(*taken, 3);

    auto bad = Parse("");
    ASSERT_FALSE(bad);
    EXPECT_STREQ(bad.Error().what(), "input.txt: empty");
    EXPECT_THROW((void)bad.Value(), std::bad_variant_access);
}

TEST(Result, WithoutAValueIsSuccessOrTheError) {
    const Engine::Result<> done = Engine::Result<>::Success();
    EXPECT_TRUE(done.Ok());
    const Engine::Result<> failed = Engine::Result<>::Failure("shot.png: cannot write");
    EXPECT_FALSE(failed.Ok());
    EXPECT_STREQ(failed.Error().what(), "shot.png: cannot write");
}
