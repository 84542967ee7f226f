// The serializers' fuzz entries: their seeds are what the libraries write today (kept under
// fuzz/seeds/<target>/), each seed is read or cleanly refused, and each entry tells a good input
// from a broken one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

// parent_path drops the last part of the path, so fuzz/regressions becomes fuzz and then
// fuzz/seeds. This relies on the macro having no trailing slash, which would be all that is
// dropped.
const fs::path Seeds = fs::path(MB_FUZZ_REGRESSIONS).parent_path() / "seeds";

// A missing file reads as an empty string, so a seed that was never written shows up below as a
// mismatch with the hint to renew it.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class FuzzSerializationSeeds : public testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { Fuzz::Prepare(MB_CONTENT_DIR); }
};

// After a change to a library's output, renew the files with MB_WRITE_FUZZ_SEEDS=1.
TEST_P(FuzzSerializationSeeds, TheKeptSeedsAreWhatTheLibrariesWrite) {
    const Fuzz::Target* target = Fuzz::FindTarget(GetParam());
    ASSERT_NE(target, nullptr);
    const std::vector<Fuzz::Seed> seeds = Fuzz::SerializationSeeds(GetParam());
    // A target that yields no seeds would otherwise pass without checking anything.
    ASSERT_FALSE(seeds.empty());
    const fs::path folder = Seeds / GetParam();
    // Only the variable's presence counts: an empty value or 0 turns writing on as well.
    const bool write = std::getenv("MB_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Fuzz::Seed& seed : seeds) {
        SCOPED_TRACE(seed.Name);
        if (write) {
            fs::create_directories(folder);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the comparison below reads the file back.
            std::ofstream(folder / seed.Name, std::ios::binary | std::ios::trunc) << seed.Bytes;
        }
        // Byte for byte. In a writing run this checks that the file just written holds what was
        // meant.
        EXPECT_EQ(ReadBytes(folder / seed.Name), seed.Bytes) << "renew fuzz/seeds with MB_WRITE_FUZZ_SEEDS=1";
        Fuzz::Outcome outcome;
        EXPECT_NO_THROW(outcome = target->Entry(seed.Bytes));
        if (!outcome.Read) {
            EXPECT_FALSE(outcome.Error.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Serializers, FuzzSerializationSeeds,
                         testing::Values("reflection_json", "binary_formatter", "light_json", "legacy_date"));

// One good and one broken input for a target. Unlike the seeds, the expected verdict is fixed for
// both.
struct SerializationCase {
    const char* Target;
    std::string Good;
    std::string Bad;
    const char* Message;  ///< a piece of the refusal
};

class FuzzSerializationEntries : public testing::TestWithParam<SerializationCase> {
protected:
    static void SetUpTestSuite() { Fuzz::Prepare(MB_CONTENT_DIR); }
};

TEST_P(FuzzSerializationEntries, ReadAGoodInputAndRefuseABrokenOne) {
    const SerializationCase& c = GetParam();
    const Fuzz::Target* target = Fuzz::FindTarget(c.Target);
    ASSERT_NE(target, nullptr);
    const Fuzz::Outcome good = target->Entry(c.Good);
    EXPECT_TRUE(good.Read) << good.Error;
    const Fuzz::Outcome bad = target->Entry(c.Bad);
    EXPECT_FALSE(bad.Read);
    // Looks for a piece of the text, so the rest of the message may change freely.
    EXPECT_NE(bad.Error.find(c.Message), std::string::npos) << bad.Error;
}

// The binary inputs contain zero bytes, so their lengths are given: without them the string would
// stop at the first zero, after 5 bytes. The good one is 3 + 1 + 4 + 5 + 4 = 17 bytes, and the bad
// one is the same with the last byte cut off. The bad date is 30 February.
INSTANTIATE_TEST_SUITE_P(
    Serializers, FuzzSerializationEntries,
    testing::Values(
        SerializationCase{"reflection_json", R"({"main": {"$type": "Fuzz.Circle", "radius": 2.0}, "count": 1})",
                          R"({"main": {"$type": "Fuzz.Star"}})", "is not one this member may hold"},
        SerializationCase{"binary_formatter", std::string("ZBS\x01\x05\x00\x00\x00Int32\x07\x00\x00\x00", 17),
                          std::string("ZBS\x01\x05\x00\x00\x00Int32\x07\x00\x00", 16), "ends early"},
        // The first byte chooses the type read: 6 an Int32, 13 the record.
        SerializationCase{"light_json", std::string("\x06 -42 "), std::string("\x06 4x2"), "as Int32"},
        SerializationCase{"light_json", "\x0d{\"volume\": 3}", "\x0d{\"volume\": \"loud\"}", "field volume"},
        SerializationCase{"legacy_date", "2021:3:5:14:7:9", "2021:2:30:0:0:0", "holds no valid date"}),
    [](const testing::TestParamInfo<SerializationCase>& info) {
        // The index keeps the names unique where a target has two cases, here light_json_2 and
        // light_json_3.
        return std::string(info.param.Target) + "_" + std::to_string(info.index);
    });

}  // namespace
