// What a player sees when the energy or a chest runs out, through the runner: each chest's stock
// and, while empty, its wait; the out-of-energy panel a tap on a chest opens without energy, and
// its ways out (the video, the shop's refill, Close, the dim around it). The runs continue a saved
// game of the seeded start with its counters set, saved "in the future" so that no time away is
// paid and the waits read the same on every run.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

std::string Tap(const Json& pos) {
    return "tap " + std::to_string(static_cast<int>(pos[0].get<double>())) + " " +
           std::to_string(static_cast<int>(pos[1].get<double>())) + "\n";
}

/// The canvas position of a named object of the stand-in advert screen, read from its template.
Json AdScreenButton(const std::string& name) {
    const Json root = Json::parse(TestSupport::ReadFile(fs::path(MB_CONTENT_DIR) / "Zelk/StandInAdScreen.template.json"))["objects"][0];
    std::function<std::optional<Json>(const Json&, double, double)> find = [&](const Json& object, double x,
                                                                               double y) -> std::optional<Json> {
        x += object["position"][0].get<double>();
        y += object["position"][1].get<double>();
        if (object["name"] == name) {
            return Json::array({x, y});
        }
        for (const Json& child : object["children"]) {
            if (auto found = find(child, x, y)) {
                return found;
            }
        }
        return std::nullopt;
    };
    const auto found = find(root, 0.0, 0.0);
    EXPECT_TRUE(found) << name;
    return found.value_or(Json::array({0, 0}));
}

class OutOfEnergyRunner : public ::testing::Test {
protected:
    Json Run(const std::string& script, bool continued = true) {
        const fs::path dump = dir.Path() / "dump.json";
        fs::remove(dump);
        std::vector<std::string> arguments = {"--headless", "--seed", "7", "--data-dir", (dir.Path() / "data").string(),
                                              "--dump-state", dump.string(), "--replay",
                                              dir.Write("script.txt", script).string()};
        if (continued) {
            arguments.push_back("--continue");
        }
        const auto result = AppTests::RunRunner(arguments);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        const std::string text = TestSupport::ReadFile(dump);
        return text.empty() ? Json() : Json::parse(text);
    }
    /// A saved game of the seeded start with these resource totals and this patch over the rest.
    void Save(const Json& totals, const Json& patch) {
        const fs::path data = dir.Path() / "data";
        fs::remove_all(data);
        const auto made = AppTests::RunRunner(
            {"--headless", "--seed", "7", "--frames", "2", "--data-dir", data.string(), "--continue"});
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        Json save = Json::parse(TestSupport::ReadFile(data / "progress.json"));
        for (Json& entry : save["resources"]) {
            const std::string resource = entry["resource"].get<std::string>();
            if (totals.contains(resource)) {
                entry["value"] = totals[resource];
            }
        }
        save.merge_patch(patch);
        save.merge_patch(Json{{"savedAt", {{"year", 2100}}}});
        dir.Write("data/progress.json", save.dump());
    }
    /// No energy (a unit back in 20 s) and this many gems.
    void SaveWithoutEnergy(int gems) { Save(Json{{"Energy", 0}, {"Gems", gems}}, Json{{"energy", {{"timeToFull", 1000}}}}); }

    /// The wood chest opened, then tapped once more: without energy that opens the panel.
    std::string OpenPanel(const Json& start) const {
        return "wait 2\n" + Tap(start["chests"][0]["pos"]) + "wait 5\n" + Tap(start["chests"][0]["pos"]) + "wait 30\n";
    }

    TestSupport::TempDir dir;
};

TEST_F(OutOfEnergyRunner, EachChestShowsItsStockAndWhileEmptyTheWaitForItsNextUnit) {
    const Json start = Run("wait 2\n", false);
    ASSERT_EQ(start["chests"].size(), 3u);
    for (const Json& chest : start["chests"]) {
        EXPECT_EQ(chest["stockText"], std::to_string(chest["stock"].get<int>()));
        EXPECT_TRUE(chest["refillText"].is_null());
    }
    // The royal chest holds 12: opened, then emptied by 12 taps, one unit back every 15 s.
    std::string script = "wait 2\n";
    for (int tap = 0; tap < 13; ++tap) {
        script += Tap(start["chests"][2]["pos"]) + "wait 3\n";
    }
    const Json emptied = Run(script + "wait 60\n", false);
    EXPECT_EQ(emptied["chests"][2]["stock"], 0);
    EXPECT_EQ(emptied["chests"][2]["stockText"], "0");
    EXPECT_EQ(emptied["chests"][2]["refillText"], "0:14") << emptied["chests"][2].dump();
    // Another tap says how long the chest still needs.
    const Json told = Run(script + "wait 60\n" + Tap(start["chests"][2]["pos"]) + "wait 2\n", false);
    EXPECT_EQ(told["info"], "Chest is empty.\nNext item in 0:14");
    // A message, it goes after a few seconds: the panel's default view again.
    const Json later = Run(script + "wait 60\n" + Tap(start["chests"][2]["pos"]) + "wait 300\n", false);
    EXPECT_TRUE(later["info"].is_null()) << later["info"].dump();
    // Its unit back, it shows 1 and no wait.
    const Json refilled = Run(script + "wait 900\n", false);
    EXPECT_EQ(refilled["chests"][2]["stockText"], "1");
    EXPECT_TRUE(refilled["chests"][2]["refillText"].is_null());
    EXPECT_EQ(refilled["errors"], 0);
}

TEST_F(OutOfEnergyRunner, ATapOnAChestWithoutEnergyOpensThePanelAndCloseOrTheDimClosesIt) {
    const Json start = Run("wait 2\n", false);
    EXPECT_EQ(start["outOfEnergy"]["shown"], false);
    SaveWithoutEnergy(0);
    const Json opened = Run(OpenPanel(start));
    ASSERT_EQ(opened["outOfEnergy"]["shown"], true) << opened["outOfEnergy"].dump();
    EXPECT_EQ(opened["info"], "Not enough energy to spawn item");
    EXPECT_EQ(opened["energy"]["count"], 0);
    EXPECT_FALSE(opened["outOfEnergy"]["shopPos"].is_null());
    EXPECT_FALSE(opened["outOfEnergy"]["closePos"].is_null());

    SaveWithoutEnergy(0);
    const Json closed = Run(OpenPanel(start) + Tap(opened["outOfEnergy"]["closePos"]) + "wait 30\n");
    EXPECT_EQ(closed["outOfEnergy"]["shown"], false);
    EXPECT_EQ(closed["energy"]["count"], 0) << "closing spends and pays nothing";

    // The dim around the panel: above the panel, over the board.
    SaveWithoutEnergy(0);
    const Json dimmed = Run(OpenPanel(start) + "tap 540 1700\nwait 30\n");
    EXPECT_EQ(dimmed["outOfEnergy"]["shown"], false);
    EXPECT_EQ(dimmed["registry"].size(), opened["registry"].size()) << "the tap on the dim reaches no tile";
}

TEST_F(OutOfEnergyRunner, TheShopsRefillFillsTheEnergyForItsPriceOrSaysWhyNot) {
    const Json start = Run("wait 2\n", false);
    SaveWithoutEnergy(25);
    const Json opened = Run(OpenPanel(start));
    ASSERT_EQ(opened["outOfEnergy"]["shown"], true);
    SaveWithoutEnergy(25);
    const Json bought = Run(OpenPanel(start) + Tap(opened["outOfEnergy"]["shopPos"]) + "wait 60\n");
    EXPECT_EQ(bought["outOfEnergy"]["shown"], false);
    EXPECT_EQ(bought["energy"]["count"], bought["energy"]["max"]);
    EXPECT_EQ(bought["resources"]["Gems"], 5);

    SaveWithoutEnergy(5);
    const Json refused = Run(OpenPanel(start) + Tap(opened["outOfEnergy"]["shopPos"]) + "wait 30\n");
    EXPECT_EQ(refused["outOfEnergy"]["shown"], true) << "the panel stays and says why";
    EXPECT_EQ(refused["shop"]["message"], "Not enough gems");
    EXPECT_EQ(refused["energy"]["count"], 0);
    EXPECT_EQ(refused["resources"]["Gems"], 5);
}

TEST_F(OutOfEnergyRunner, TheVideoClosesThePanelAndPaysItsEnergyWhenWatchedToTheEnd) {
    const Json start = Run("wait 2\n", false);
    SaveWithoutEnergy(0);
    // A second for the rewarded video to load.
    const std::string open = "wait 60\n" + OpenPanel(start);
    const Json opened = Run(open);
    ASSERT_EQ(opened["outOfEnergy"]["shown"], true);
    ASSERT_FALSE(opened["outOfEnergy"]["videoPos"].is_null()) << opened["adverts"].dump();
    SaveWithoutEnergy(0);
    const Json showing = Run(open + Tap(opened["outOfEnergy"]["videoPos"]) + "wait 30\n");
    EXPECT_EQ(showing["outOfEnergy"]["shown"], false);
    EXPECT_EQ(showing["adverts"]["displayed"], Json::array({"VideoReward"}));
    SaveWithoutEnergy(0);
    const Json watched = Run(open + Tap(opened["outOfEnergy"]["videoPos"]) + "wait 330\n" +
                             Tap(AdScreenButton("CloseButton")) + "wait 90\n");
    EXPECT_EQ(watched["adverts"]["rewardsPaid"], 1) << watched["adverts"].dump();
    EXPECT_EQ(watched["energy"]["count"], 10);
    EXPECT_EQ(watched["errors"], 0);
}

}  // namespace
