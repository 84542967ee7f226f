// Orders in view and rewards that land, through the runner: the dump's order strip against boards
// and offers (a saved game's offer for two orders wanting the same item), the Orders button's
// badge, a tap on an order opening the mission board, a collect paid at once while the HUD's
// numbers wait for the icons, the board's closing transition, and a strip laid out too small for
// the offer or for its largest order (the game runs with it off; tests/app/ValidateTest.cpp has
// what `validate` says).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RunnerDump.h"
#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using AppTests::Describe;

std::string Point(const Json& pos) { return std::to_string(pos[0].get<int>()) + " " + std::to_string(pos[1].get<int>()); }

class OrdersRunner : public ::testing::Test {
protected:
    /// A run of the game scene with a fixed seed; returns the dump.
    Json Run(const std::string& script, const std::vector<std::string>& extra = {"--headless"}) {
        auto run = AppTests::RunForDump(dir, script, AppTests::Joined({"--seed", "7", "--data-dir", Data().string()}, extra));
        last = std::move(run.Result);
        EXPECT_EQ(last.ExitCode, 0) << Describe(last);
        return run.Dump;
    }
    fs::path Data() const { return dir.Path() / "data"; }
    fs::path Dump() const { return dir.Path() / "dump.json"; }

    TestSupport::TempDir dir;
    AppTests::ProcessResult last;
};

/// The "have" of each requirement of each order the strip shows.
std::vector<std::vector<int>> Haves(const Json& dump) {
    std::vector<std::vector<int>> haves;
    for (const Json& entry : dump["orderStrip"]) {
        std::vector<int> order;
        for (const Json& requirement : entry["progress"]) {
            order.push_back(requirement["have"].get<int>());
        }
        haves.push_back(order);
    }
    return haves;
}

std::vector<bool> Ready(const Json& dump) {
    std::vector<bool> ready;
    for (const Json& entry : dump["orderStrip"]) {
        ready.push_back(entry["ready"].get<bool>());
    }
    return ready;
}

TEST_F(OrdersRunner, TheStripShowsEveryOfferedOrderAsTheDumpWritesIt) {
    const Json start = Run("");
    EXPECT_EQ(start["errors"], 0);
    const Json& offered = start["missions"]["offered"];
    const Json& strip = start["orderStrip"];
    ASSERT_EQ(strip.size(), offered.size());
    for (std::size_t i = 0; i < strip.size(); ++i) {
        EXPECT_EQ(strip[i]["missionId"], offered[i]["id"]);
        EXPECT_EQ(strip[i]["ready"], false);
        ASSERT_EQ(strip[i]["pos"].size(), 2u);
        // Along the board's top edge, over its frame, below the HUD's pills.
        EXPECT_GT(strip[i]["pos"][1].get<double>(), start["board"]["tiles"][0]["pos"][1].get<double>());
        EXPECT_LT(strip[i]["pos"][1].get<double>(), start["adverts"]["offerPos"][1].get<double>());
        ASSERT_EQ(strip[i]["progress"].size(), offered[i]["requirements"].size());
        for (std::size_t k = 0; k < strip[i]["progress"].size(); ++k) {
            const Json& requirement = offered[i]["requirements"][k];
            EXPECT_EQ(strip[i]["progress"][k],
                      (Json{{"type", requirement["type"]},
                            {"level", requirement["level"]},
                            {"have", 0},
                            {"need", requirement["quantity"]}}));
        }
    }
    EXPECT_EQ(start["missionBoard"]["badge"], 0);
}

TEST_F(OrdersRunner, TheStripsProgressFollowsTheBoardAndTheBadgeCountsTheReadyOrders) {
    // The authored offer: leaf, shell, two flowers, a gem and a star, all at level 1 (read as 2).
    struct Case {
        const char* Name;
        const char* Board;
        std::vector<std::vector<int>> Haves;
        std::vector<bool> Ready;
        int Badge;
    };
    const std::vector<Case> cases = {
        {"one leaf", "spawn leaf 1 0 8\n", {{1}, {0}, {0}, {0, 0}}, {true, false, false, false}, 1},
        {"a locked leaf", "spawn leaf 1 0 8 locked\n", {{0}, {0}, {0}, {0, 0}}, {false, false, false, false}, 0},
        {"three flowers and a gem", "spawn flower 1 0 8\nspawn flower 1 1 8\nspawn flower 1 2 8\nspawn gem 1 3 8\n",
         {{0}, {0}, {2}, {1, 0}}, {false, false, true, false}, 1},
        {"every order", "spawn leaf 1 0 8\nspawn shell 1 1 8\nspawn flower 1 2 8\nspawn flower 1 3 8\nspawn gem 1 4 8\n"
                        "spawn star 1 5 8\n",
         {{1}, {1}, {2}, {1, 1}}, {true, true, true, true}, 4},
        // A merge of two leaves of level 0 makes the leaf the first order asks for.
        {"a merge", "spawn leaf 0 0 8\nspawn leaf 0 1 8\nwait 1\ndrag 120 570 260 570 10\nwait 30\n",
         {{1}, {0}, {0}, {0, 0}}, {true, false, false, false}, 1},
    };
    for (const Case& c : cases) {
        const Json dump = Run(std::string(c.Board) + "wait 2\n");
        EXPECT_EQ(Haves(dump), c.Haves) << c.Name;
        EXPECT_EQ(Ready(dump), c.Ready) << c.Name;
        EXPECT_EQ(dump["missionBoard"]["badge"], c.Badge) << c.Name;
        for (std::size_t i = 0; i < dump["orderStrip"].size(); ++i) {
            EXPECT_EQ(dump["orderStrip"][i]["ready"], dump["missions"]["offered"][i]["canComplete"]) << c.Name;
        }
    }
}

TEST_F(OrdersRunner, TwoOrdersOfASavedGameWantingTheSameItemAreEachMetByOne) {
    Run("", {"--headless", "--continue"});
    ASSERT_TRUE(fs::exists(Data() / "progress.json"));
    Json save = Json::parse(TestSupport::ReadFile(Data() / "progress.json"));
    const auto mission = [](int id, const char* type, int level, int quantity) {
        return Json{{"id", id},
                    {"requirements", Json::array({Json{{"type", type}, {"level", level}, {"quantity", quantity}}})},
                    {"rewards", Json::array({Json{{"resource", "XP"}, {"amount", 10}}})}};
    };
    save["missions"] = Json{{"all", Json::array({mission(0, "leaf", 1, 1), mission(1, "leaf", 1, 1),
                                                 mission(2, "leaf", 1, 2), mission(3, "shell", 5, 1)})},
                            {"offered", Json::array({0, 1, 2, 3})},
                            {"completed", Json::array()}};
    std::ofstream(Data() / "progress.json", std::ios::trunc) << save.dump();

    // After the restore of the first frame.
    const Json dump = Run("wait 2\nspawn leaf 1 0 8\nwait 2\n", {"--headless", "--continue"});
    EXPECT_EQ(Haves(dump), (std::vector<std::vector<int>>{{1}, {1}, {1}, {0}}));
    EXPECT_EQ(Ready(dump), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(dump["missionBoard"]["badge"], 2);
    EXPECT_EQ(dump["orderStrip"][2]["progress"][0]["need"], 2);
}

TEST_F(OrdersRunner, ATapOnAnOrderOpensTheMissionBoard) {
    const Json start = Run("");
    const Json opened = Run("tap " + Point(start["orderStrip"][2]["pos"]) + "\nwait 30\n");
    EXPECT_EQ(opened["missionBoard"]["shown"], true);
    EXPECT_EQ(opened["missionBoard"]["slots"][2]["missionId"], start["orderStrip"][2]["missionId"]);
    // The tap reached the order, not the tile of the top row beneath it.
    EXPECT_EQ(opened["info"], nullptr);
}

TEST_F(OrdersRunner, ACollectIsPaidAtOnceAndTheHudReachesTheTotalsOnceTheIconsHaveLanded) {
    const Json start = Run("");
    const std::string setUp = "spawn leaf 1 0 8\nwait 2\ntap " + Point(start["missionBoard"]["openPos"]) +
                              "\nwait 30\ntap " + Point(start["missionBoard"]["slots"][0]["collectPos"]) + "\n";
    const Json reward = start["missions"]["offered"][0]["rewards"];

    const Json flying = Run(setUp + "wait 5\n");
    EXPECT_EQ(flying["missions"]["completed"], Json::array({0}));
    for (const auto& [resource, amount] : reward.items()) {
        EXPECT_EQ(flying["resources"][resource], amount) << resource << " is paid at once";
        EXPECT_EQ(flying["hud"][resource], "0") << resource << " waits for its icon";
    }
    EXPECT_EQ(flying["missionBoard"]["badge"], 0);

    const Json landed = Run(setUp + "wait 120\n");
    for (const auto& [resource, amount] : reward.items()) {
        EXPECT_EQ(landed["hud"][resource], std::to_string(amount.get<int>())) << resource;
    }
    EXPECT_EQ(landed["errors"], 0);
}

TEST_F(OrdersRunner, TheBoardIsClosedAtOnceAndItsButtonsKeepTheirPlaces) {
    const Json start = Run("");
    const Json board = start["missionBoard"];
    const std::string open = "tap " + Point(board["openPos"]) + "\nwait 30\n";
    const Json shown = Run(open);
    EXPECT_EQ(shown["missionBoard"]["shown"], true);
    // The closing transition plays out over the next frames; the board is closed from the tap on.
    const Json closing = Run(open + "tap " + Point(board["closePos"]) + "\n");
    EXPECT_EQ(closing["missionBoard"]["shown"], false);
    const Json closed = Run(open + "tap " + Point(board["closePos"]) + "\nwait 30\n");
    EXPECT_EQ(closed["missionBoard"]["shown"], false);
    EXPECT_EQ(closed["missionBoard"]["closePos"], board["closePos"]);
    EXPECT_EQ(closed["missionBoard"]["slots"][0]["collectPos"], board["slots"][0]["collectPos"]);
    // A tap right after the close reaches the chest beneath the fading panel.
    const Json chest = Run(open + "tap " + Point(board["closePos"]) + "\ntap " + Point(start["chests"][0]["pos"]) +
                           "\nwait 5\n");
    EXPECT_EQ(chest["chests"][0]["open"], true);
}

/// A copy of the content with the order strip's fields changed by `edit`.
fs::path ContentWithTheStrip(const TestSupport::TempDir& dir, const std::function<void(Json& strip)>& edit) {
    const fs::path content = dir.Path() / "content";
    fs::remove_all(content);
    fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path sceneFile = content / "scenes" / "Game.scene.json";
    Json scene = Json::parse(TestSupport::ReadFile(sceneFile));
    std::function<void(Json&)> walk = [&](Json& objects) {
        for (Json& object : objects) {
            for (Json& component : object["components"]) {
                edit(component);
            }
            if (object.contains("children")) {
                walk(object["children"]);
            }
        }
    };
    walk(scene["objects"]);
    std::ofstream(sceneFile, std::ios::trunc) << scene.dump(1);
    return content;
}

struct TooSmallStrip {
    const char* What;
    std::function<void(Json& component)> Edit;
    /// What the log says, after the scene file's name.
    const char* Error;
};

TEST_F(OrdersRunner, AStripThatCannotShowTheOfferIsAnErrorAndTheGameGoesOnWithoutIt) {
    const TooSmallStrip cases[] = {
        {"one entry fewer than the offer",
         [](Json& component) {
             if (component["class"] == "OrderStrip") {
                 component["fields"]["entries"].erase(3);
             }
         },
         "scenes/Game.scene.json', object 'Canvas/Board/OrderStrip': OrderStrip.entries: 3 entries that fit an order, "
         "for an offer of 4 orders at once"},
        // Every entry with room for one requirement, while an authored order asks for three.
        {"entries too small for the largest order",
         [](Json& component) {
             if (component["class"] == "OrderStripEntry") {
                 Json& cells = component["fields"]["requirementCells"];
                 cells.erase(cells.begin() + 1, cells.end());
             }
         },
         "scenes/Game.scene.json', object 'Canvas/Board/OrderStrip/Entry(0)': OrderStripEntry.requirementCells: room "
         "for 1 requirement(s), but a mission of 'Canvas/BoardManagers' may ask for 3; the entry is left out"},
    };
    for (const TooSmallStrip& strip : cases) {
        SCOPED_TRACE(strip.What);
        const fs::path content = ContentWithTheStrip(dir, strip.Edit);
        const Json dump = Run("spawn leaf 1 0 8\nwait 2\n", {"--headless", "--content", content.string(), "--verbose"});
        EXPECT_EQ(dump["orderStrip"], Json::array());
        EXPECT_EQ(dump["missionBoard"]["badge"], 1) << "the badge goes on";
        EXPECT_EQ(dump["missions"]["offered"].size(), 4u) << "the game goes on";
        EXPECT_GE(dump["errors"].get<int>(), 1);
        EXPECT_NE(last.Err.find(strip.Error), std::string::npos) << last.Err;
        EXPECT_NE(last.Err.find("the order strip is off"), std::string::npos) << last.Err;
    }
}

}  // namespace
