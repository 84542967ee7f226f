// The shop view through the runner: its button plays the clip that brings the shop in, the back
// button during that clip cuts it and brings the board back, and the board plays on afterwards.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;

std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.exitCode) + "\nstderr:\n" + result.err;
}

std::string Point(const Json& pos) {
    return std::to_string(static_cast<int>(pos[0].get<double>())) + " " +
           std::to_string(static_cast<int>(pos[1].get<double>()));
}

class ShopRunner : public ::testing::Test {
protected:
    Json Run(const std::string& script) {
        const auto dump = dir.Path() / "dump.json";
        std::filesystem::remove(dump);
        std::vector<std::string> arguments = {"--headless", "--seed", "7", "--data-dir", (dir.Path() / "data").string(),
                                              "--dump-state", dump.string()};
        if (script.empty()) {
            arguments.insert(arguments.end(), {"--frames", "2"});
        } else {
            arguments.insert(arguments.end(), {"--replay", dir.Write("script.txt", script).string()});
        }
        const auto result = AppTests::RunRunner(arguments);
        EXPECT_EQ(result.exitCode, 0) << Describe(result);
        const std::string text = TestSupport::ReadFile(dump);
        return text.empty() ? Json() : Json::parse(text);
    }
    /// The canvas position of the object at this path in the dump's object list.
    static Json PositionOf(const Json& dump, const std::string& path) {
        for (const Json& object : dump["objects"]) {
            if (object["path"] == path) {
                return object["pos"];
            }
        }
        return Json();
    }

    TestSupport::TempDir dir;
};

TEST_F(ShopRunner, TheStartShowsTheBoardWithTheShopButtonOnScreen) {
    const Json start = Run("");
    EXPECT_EQ(start["view"], "board");
    ASSERT_EQ(start["shopPos"].size(), 2u);
    ASSERT_EQ(start["boardPos"].size(), 2u);
    const double x = start["shopPos"][0], y = start["shopPos"][1];
    EXPECT_TRUE(x > 0 && x < 1080 && y > 0 && y < 1920) << start["shopPos"];
    EXPECT_GT(start["boardPos"][0].get<double>(), 1080.0) << "the back button waits off screen with the shop";
}

TEST_F(ShopRunner, TheShopButtonBringsTheShopOnceTheClipHasPlayed) {
    const Json start = Run("");
    const Json shop = Run("tap " + Point(start["shopPos"]) + "\nwait 40\n");
    EXPECT_EQ(shop["view"], "shop");
    EXPECT_EQ(PositionOf(shop, "Canvas/ShopView"), Json::parse("[540, 960]"));
    EXPECT_EQ(PositionOf(shop, "Canvas/Board"), Json::parse("[-540, 1130]"));
    const double backX = shop["boardPos"][0];
    EXPECT_TRUE(backX > 0 && backX < 1080) << shop["boardPos"];
    EXPECT_EQ(shop["errors"], 0);
}

TEST_F(ShopRunner, BackDuringTheClipCutsItAndTheBoardReturns) {
    const Json start = Run("");
    const std::string toShop = "tap " + Point(start["shopPos"]) + "\nwait 8\n";
    const Json partWay = Run(toShop);
    EXPECT_EQ(partWay["view"], "shop");
    const double shopX = PositionOf(partWay, "Canvas/ShopView")[0];
    ASSERT_TRUE(shopX > 540 && shopX < 1620) << "the clip is still moving the views: " << shopX;

    const Json back = Run(toShop + "tap " + Point(partWay["boardPos"]) + "\nwait 40\n");
    EXPECT_EQ(back["view"], "board");
    EXPECT_EQ(PositionOf(back, "Canvas/Board"), Json::parse("[540, 1130]"));
    EXPECT_EQ(PositionOf(back, "Canvas/ShopView"), Json::parse("[1620, 960]"));
    EXPECT_EQ(back["shopPos"], start["shopPos"]);
}

TEST_F(ShopRunner, DragsWorkAgainAfterTheShopAndBack) {
    const Json start = Run("");
    std::vector<Json> free;
    for (const Json& tile : start["board"]["tiles"]) {
        if (!tile["occupied"] && free.size() < 2) {
            free.push_back(tile);
        }
    }
    ASSERT_EQ(free.size(), 2u);
    auto words = [](const Json& tile) {
        return std::to_string(tile["x"].get<int>()) + " " + std::to_string(tile["y"].get<int>());
    };
    const std::string script = "spawn star 0 " + words(free[0]) + "\nspawn star 0 " + words(free[1]) +
                               "\nwait 1\ntap " + Point(start["shopPos"]) + "\nwait 40\ntap " +
                               Point(Run("tap " + Point(start["shopPos"]) + "\nwait 40\n")["boardPos"]) +
                               "\nwait 40\ndrag " + Point(free[0]["pos"]) + " " + Point(free[1]["pos"]) +
                               " 10\nwait 30\n";
    const Json merged = Run(script);
    EXPECT_EQ(merged["view"], "board");
    const Json& tile = merged["board"]["tiles"][free[1]["y"].get<int>() * 7 + free[1]["x"].get<int>()];
    EXPECT_EQ(tile["item"], Json::parse(R"({"type": "star", "level": 1, "locked": false})"));
    EXPECT_EQ(merged["board"]["tiles"][free[0]["y"].get<int>() * 7 + free[0]["x"].get<int>()]["occupied"], false);
}

}  // namespace
