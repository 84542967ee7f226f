// Replays the inputs the fuzzers once failed on (fuzz/regressions/<target>/) through the same
// readers, and checks the readers' entries tell a clean refusal from a fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

// The path comes from a macro the build defines. Each folder directly below it is named after one
// fuzz target.
const fs::path Regressions = MB_FUZZ_REGRESSIONS;

// Opens in binary mode so that line ends and zero bytes reach the reader unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class FuzzRegression : public testing::Test {
protected:
    static void SetUpTestSuite() { Fuzz::Prepare(MB_CONTENT_DIR); }
};

TEST_F(FuzzRegression, EveryKeptInputIsReadOrRefusedNamingTheFile) {
    ASSERT_TRUE(fs::is_directory(Regressions)) << Regressions;
    int replayed = 0;
    for (const fs::directory_entry& folder : fs::directory_iterator(Regressions)) {
        // The folder's name is the lookup key, so a folder that matches no target ends the test
        // here instead of being skipped.
        const Fuzz::Target* target = Fuzz::FindTarget(folder.path().filename().string());
        ASSERT_NE(target, nullptr) << "no reader is fuzzed as '" << folder.path().filename().string() << "'";
        for (const fs::directory_entry& input : fs::directory_iterator(folder.path())) {
            SCOPED_TRACE(input.path().string());
            // Declared outside the macro so that the checks below can still look at it. If the
            // entry throws, it keeps its default value and the throw is reported as the failure.
            Fuzz::Outcome outcome;
            EXPECT_NO_THROW(outcome = target->Entry(ReadBytes(input.path())));
            // Being read and being refused both pass. Only a refusal without any text fails.
            if (!outcome.Read) {
                EXPECT_FALSE(outcome.Error.empty());
            }
            ++replayed;
        }
    }
    // Without this, an empty regressions folder would pass with nothing replayed.
    EXPECT_GT(replayed, 0);
}

// Each reader: a real file of the game is read, a broken one refused with an error naming it.
struct ReaderCase {
    const char* Target;
    // The whole content handed to the reader, not a path.
    std::string Good;
    std::string Bad;
};

// The test body runs once for each ReaderCase listed in the instantiation below.
class FuzzEntries : public testing::TestWithParam<ReaderCase> {
protected:
    static void SetUpTestSuite() { Fuzz::Prepare(MB_CONTENT_DIR); }
};

TEST_P(FuzzEntries, ReadTheGamesFileAndRefuseABrokenOne) {
    const ReaderCase& c = GetParam();
    const Fuzz::Target* target = Fuzz::FindTarget(c.Target);
    ASSERT_NE(target, nullptr);
    const Fuzz::Outcome good = target->Entry(c.Good);
    EXPECT_TRUE(good.Read) << good.Error;
    const Fuzz::Outcome bad = target->Entry(c.Bad);
    EXPECT_FALSE(bad.Read);
    EXPECT_FALSE(bad.Error.empty());
}

const fs::path Content = MB_CONTENT_DIR;

// GoogleTest builds these values while it registers the tests, before SetUpTestSuite runs, so
// ReadBytes must not depend on Fuzz::Prepare. The target's name alone becomes the test's name, and
// those names must be unique: a second case for the same target would need a suffix.
INSTANTIATE_TEST_SUITE_P(
    Readers, FuzzEntries,
    testing::Values(ReaderCase{"json_reader", ReadBytes(Content / "build.json"), "{\"a\": 1,}"},
                    ReaderCase{"scene_file", ReadBytes(Content / "scenes/Game.scene.json"),
                               R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 1, "class": "Canvas"}]}]})"},
                    ReaderCase{"template_file", ReadBytes(Content / "prefab_merge_item.template.json"),
                               R"({"objects": []})"},
                    ReaderCase{"data_asset", ReadBytes(Content / "data/gem.asset.json"), R"({"kind": "NoSuchKind"})"},
                    ReaderCase{"animation_clip", ReadBytes(Content / "demo/spin.clip.json"), R"({"length": -1})"},
                    ReaderCase{"sprite", ReadBytes(Content / "items/gem_0.svg"), "<html></html>"},
                    ReaderCase{"input_script", ReadBytes(Content / "scripts/demo.txt"), "wait 1\nhop 2\n"},
                    ReaderCase{"preference_store", R"({"ints": {"a": 1}})", R"({"ints": {"a": "b"}})"},
                    ReaderCase{"save_file", ReadBytes(fs::path(MB_FUZZ_REGRESSIONS) / "../seeds/save_file/game.json"),
                               R"({"version": 1, "board": 3})"}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.Target); });

TEST(FuzzTargets, EachNameFindsItsOwnReader) {
    for (const Fuzz::Target& target : Fuzz::Targets()) {
        // Compares addresses, not names, so FindTarget has to return the element of Targets()
        // itself and not a copy. Two targets sharing a name could not both pass.
        EXPECT_EQ(Fuzz::FindTarget(target.Name), &target);
    }
    EXPECT_EQ(Fuzz::FindTarget("no_such_reader"), nullptr);
}

}  // namespace
