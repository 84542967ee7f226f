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

const fs::path Regressions = MB_FUZZ_REGRESSIONS;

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
        const Fuzz::Target* target = Fuzz::FindTarget(folder.path().filename().string());
        ASSERT_NE(target, nullptr) << "no reader is fuzzed as '" << folder.path().filename().string() << "'";
        for (const fs::directory_entry& input : fs::directory_iterator(folder.path())) {
            SCOPED_TRACE(input.path().string());
            Fuzz::Outcome outcome;
            EXPECT_NO_THROW(outcome = target->entry(ReadBytes(input.path())));
            if (!outcome.read) {
                EXPECT_FALSE(outcome.error.empty());
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

// Each reader: a real file of the game is read, a broken one refused with an error naming it.
struct ReaderCase {
    const char* target;
    std::string good;
    std::string bad;
};

class FuzzEntries : public testing::TestWithParam<ReaderCase> {
protected:
    static void SetUpTestSuite() { Fuzz::Prepare(MB_CONTENT_DIR); }
};

TEST_P(FuzzEntries, ReadTheGamesFileAndRefuseABrokenOne) {
    const ReaderCase& c = GetParam();
    const Fuzz::Target* target = Fuzz::FindTarget(c.target);
    ASSERT_NE(target, nullptr);
    const Fuzz::Outcome good = target->entry(c.good);
    EXPECT_TRUE(good.read) << good.error;
    const Fuzz::Outcome bad = target->entry(c.bad);
    EXPECT_FALSE(bad.read);
    EXPECT_FALSE(bad.error.empty());
}

const fs::path Content = MB_CONTENT_DIR;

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
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.target); });

TEST(FuzzTargets, EachNameFindsItsOwnReader) {
    for (const Fuzz::Target& target : Fuzz::Targets()) {
        EXPECT_EQ(Fuzz::FindTarget(target.name), &target);
    }
    EXPECT_EQ(Fuzz::FindTarget("no_such_reader"), nullptr);
}

}  // namespace
