// Items from the pool through the runner: a play whose spawns reuse merged and removed items gives
// the same state dump and the same picture as the play with every item made afresh (the content's
// item spawner set to keep no pool), and a pool size the game cannot use is refused.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"
#include "engine/frontend/PixelImage.h"

namespace {

using Json = nlohmann::json;

std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + "\nstdout:\n" + result.Out + "\nstderr:\n" + result.Err;
}

struct Tile {
    int X = 0;
    int Y = 0;
    std::string Point() const { return std::to_string(120 + 140 * X) + " " + std::to_string(1690 - 140 * Y); }
    std::string Words() const { return std::to_string(X) + " " + std::to_string(Y); }
};

class ItemPoolRunner : public ::testing::Test {
protected:
    ItemPoolRunner() {
        // The same content with the item spawner's pool set to `size`.
        for (const auto& [name, size] : {std::pair<const char*, int>{"pooled", -1}, {"fresh", 0}, {"badSize", -2}}) {
            const auto folder = dir.Path() / name;
            std::filesystem::copy(MB_CONTENT_DIR, folder, std::filesystem::copy_options::recursive);
            const auto scene = folder / "scenes" / "Game.scene.json";
            std::string text = TestSupport::ReadFile(scene);
            const std::string setting = "\"itemPoolSize\": -1";
            const auto at = text.find(setting);
            EXPECT_NE(at, std::string::npos) << "the game scene sets no itemPoolSize";
            if (at != std::string::npos) {
                text.replace(at, setting.size(), "\"itemPoolSize\": " + std::to_string(size));
            }
            std::filesystem::remove(scene);
            dir.Write(std::string(name) + "/scenes/Game.scene.json", text);
        }
    }

    /// Plays the script with the content copy given; the dump's text, and the screenshot's file
    /// when `picture` is set.
    std::string Play(const std::string& script, const std::string& content, const std::string& picture = {}) {
        const auto dump = dir.Path() / ("dump-" + content + ".json");
        std::vector<std::string> arguments = {picture.empty() ? "--headless" : "--offscreen",
                                              "--seed", "5",
                                              "--data-dir", (dir.Path() / ("data-" + content)).string(),
                                              "--dump-state", dump.string(),
                                              "--replay", dir.Write("script.txt", script).string(),
                                              "--content", (dir.Path() / content).string()};
        if (!picture.empty()) {
            arguments.insert(arguments.end(), {"--screenshot", (dir.Path() / picture).string()});
        }
        const auto result = AppTests::RunRunner(arguments);
        EXPECT_EQ(result.ExitCode, 0) << Describe(result);
        return TestSupport::ReadFile(dump);
    }

    /// Free tiles of the seeded start, in board order.
    std::vector<Tile> FreeTiles() {
        const Json start = Json::parse(Play("wait 1\n", "fresh"));
        std::vector<Tile> free;
        for (const Json& tile : start["board"]["tiles"]) {
            if (!tile["occupied"]) {
                free.push_back({tile["x"], tile["y"]});
            }
        }
        return free;
    }

    Engine::PixelImage Picture(const std::string& name) {
        auto loaded = Engine::PixelImage::Load(dir.Path() / name);
        EXPECT_TRUE(loaded) << name;
        return loaded ? std::move(loaded).Value() : Engine::PixelImage{};
    }

    TestSupport::TempDir dir;
};

}  // namespace

TEST_F(ItemPoolRunner, APlayWithReusedItemsDumpsAndDrawsAsOneWithFreshItems) {
    const std::vector<Tile> free = FreeTiles();
    ASSERT_GE(free.size(), 6u);
    // Merges fill the pool; the chest's spawns, the spawn lines and the next merges take from it;
    // a tap selects an item, which is merged away too.
    std::string script;
    script += "spawn shell 0 " + free[0].Words() + "\nspawn shell 0 " + free[1].Words() + "\n";
    script += "drag " + free[0].Point() + " " + free[1].Point() + " 4\nwait 2\n";
    script += "spawn gem 1 " + free[2].Words() + "\nspawn gem 1 " + free[3].Words() + " locked\n";
    script += "tap " + free[2].Point() + "\n";
    script += "drag " + free[2].Point() + " " + free[3].Point() + " 4\nwait 2\n";
    script += "tap 150 170\ntap 150 170\ntap 150 170\nwait 3\ntap 150 170\n";  // the chest, mid-flight
    script += "spawn leaf 2 " + free[4].Words() + "\nspawn leaf 2 " + free[5].Words() + "\n";
    script += "drag " + free[4].Point() + " " + free[5].Point() + " 4\nwait 30\n";

    const std::string pooled = Play(script, "pooled", "pooled.png");
    const std::string fresh = Play(script, "fresh", "fresh.png");
    EXPECT_EQ(pooled, fresh);
    EXPECT_EQ(Json::parse(pooled)["errors"], 0);
    const Engine::PixelImage pooledPicture = Picture("pooled.png");
    const Engine::PixelImage freshPicture = Picture("fresh.png");
    ASSERT_FALSE(pooledPicture.Empty());
    EXPECT_EQ(pooledPicture.Width, freshPicture.Width);
    EXPECT_TRUE(pooledPicture.Rgba == freshPicture.Rgba) << "the pictures differ";
}

TEST_F(ItemPoolRunner, AHeadlessPlayOfHundredsOfSpawnsAndMergesDumpsAsOneWithFreshItems) {
    const std::vector<Tile> free = FreeTiles();
    ASSERT_GE(free.size(), 40u);
    // On each pair of free tiles a shell climbs from level 0 to 5, a merge at every step.
    std::string script;
    for (std::size_t pair = 0; pair + 1 < free.size(); pair += 2) {
        const Tile& from = free[pair];
        const Tile& to = free[pair + 1];
        script += "spawn shell 0 " + to.Words() + "\n";
        for (int level = 0; level < 5; ++level) {
            script += "spawn shell " + std::to_string(level) + " " + from.Words() + "\n";
            script += "drag " + from.Point() + " " + to.Point() + " 2\n";
        }
    }
    script += "wait 30\n";
    const std::string pooled = Play(script, "pooled");
    const std::string fresh = Play(script, "fresh");
    EXPECT_EQ(pooled, fresh);
    const Json dump = Json::parse(pooled);
    EXPECT_EQ(dump["errors"], 0);
    std::size_t topLevel = 0;
    for (const Json& item : dump["registry"]) {
        topLevel += item["type"] == "shell" && item["level"] == 5;
    }
    EXPECT_EQ(topLevel, free.size() / 2) << "every climb ended at the last level";
}

TEST_F(ItemPoolRunner, APoolSizeBelowMinusOneIsRefusedNamingTheSpawnerAndTheField) {
    const auto result = AppTests::RunRunner({"--headless", "--frames", "2", "--content", (dir.Path() / "badSize").string(),
                                             "--data-dir", (dir.Path() / "data").string()});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    EXPECT_NE(result.Err.find("ItemSpawner on '"), std::string::npos) << Describe(result);
    EXPECT_NE(
        result.Err.find("itemPoolSize is -2; it must be -1 (as many as the board has tiles), 0 (no pool) or more"),
        std::string::npos)
        << Describe(result);
}
