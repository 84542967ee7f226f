// Adverts through the runner: the rewarded video kept loaded from the start, and the offer a player
// taps for energy, watched to the end or closed early, in headless runs where the stand-in SDK plays
// in lock-step with the frames.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

/// The canvas position of a named object of a template whose root is a canvas, read from the file.
std::pair<int, int> TemplatePosition(const fs::path& file, const std::string& name) {
    const Json root = Json::parse(TestSupport::ReadFile(file))["objects"][0];
    std::function<std::optional<std::pair<float, float>>(const Json&, float, float)> find =
        [&](const Json& object, float x, float y) -> std::optional<std::pair<float, float>> {
        x += object["position"][0].get<float>();
        y += object["position"][1].get<float>();
        if (object["name"] == name) {
            return std::make_pair(x, y);
        }
        for (const Json& child : object["children"]) {
            if (auto found = find(child, x, y)) {
                return found;
            }
        }
        return std::nullopt;
    };
    const auto found = find(root, 0.0f, 0.0f);
    EXPECT_TRUE(found) << name;
    return found ? std::make_pair(static_cast<int>(found->first), static_cast<int>(found->second)) : std::make_pair(0, 0);
}

class AdvertRunner : public ::testing::Test {
protected:
    /// The shipped content plus a scene "Offer": the offer's template beside a plain energy count.
    AdvertRunner() {
        fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
        Json offer = Json::parse(TestSupport::ReadFile(content / "offers/prefab_video_offer.template.json"))["objects"][0];
        // Template ids moved clear of the scene's own.
        std::function<void(Json&)> shift = [&](Json& value) {
            if (value.is_object()) {
                for (auto& [key, item] : value.items()) {
                    if ((key == "id" || key == "component" || key == "object") && item.is_number_integer()) {
                        item = item.get<int>() + 100;
                    } else {
                        shift(item);
                    }
                }
            } else if (value.is_array()) {
                for (Json& item : value) {
                    shift(item);
                }
            }
        };
        shift(offer);
        offer["position"] = Json::array({300, 700, 0});
        for (Json& component : offer["components"]) {
            if (component["class"] == "VideoOffer") {
                component["fields"]["energyTarget"] = Json{{"component", 4}};
            }
        }
        const Json scene{{"objects",
                          Json::array({Json{{"id", 1},
                                            {"name", "Canvas"},
                                            {"position", {540, 960, 0}},
                                            {"size", {1080, 1920}},
                                            {"components", Json::array({Json{{"id", 2}, {"class", "Canvas"}, {"fields", Json::object()}}})},
                                            {"children",
                                             Json::array({Json{{"id", 3},
                                                               {"name", "Energy"},
                                                               {"components", Json::array({Json{{"id", 4},
                                                                                                {"class", "SimpleEnergyTarget"},
                                                                                                {"fields", {{"energy", 30}, {"maximumEnergy", 40}}}}})},
                                                               {"children", Json::array()}},
                                                          offer})}}})}};
        fs::create_directories(content / "scenes");
        std::ofstream(content / "scenes/Offer.scene.json") << scene.dump(2);
    }

    Json Run(const std::string& script, const std::string& scene = "Offer") {
        const fs::path dump = dir.Path() / "dump.json";
        fs::remove(dump);
        const auto process = AppTests::RunRunner({"--headless", "--content", content.string(), "--scene", scene,
                                                  "--data-dir", (dir.Path() / "data").string(), "--dump-state",
                                                  dump.string(), "--replay", dir.Write("script.txt", script).string()});
        EXPECT_EQ(process.ExitCode, 0) << process.Err;
        const std::string text = TestSupport::ReadFile(dump);
        return text.empty() ? Json() : Json::parse(text);
    }

    std::string Tap(std::pair<int, int> at) const {
        return "tap " + std::to_string(at.first) + " " + std::to_string(at.second) + "\n";
    }
    std::pair<int, int> ScreenButton(const std::string& name) const {
        return TemplatePosition(content / "Zelk/StandInAdScreen.template.json", name);
    }

    TestSupport::TempDir dir;
    fs::path content = dir.Path() / "content";
};

TEST_F(AdvertRunner, ShortlyAfterStartTheRewardedVideoIsLoaded) {
    const Json dump = Run("wait 60\n", "Game");
    EXPECT_EQ(dump["adverts"]["initialized"], true);
    EXPECT_EQ(dump["adverts"]["loaded"], Json::array({"VideoReward"}));
    EXPECT_EQ(dump["adverts"]["requested"], Json::array());
    EXPECT_EQ(dump["adverts"]["displayed"], Json::array());
    EXPECT_EQ(dump["errors"], 0);
}

TEST_F(AdvertRunner, TheOfferPlayedThroughPaysItsEnergyOnce) {
    const Json before = Run("wait 60\n");
    ASSERT_EQ(before["adverts"]["offerEnabled"], true) << before.dump();
    EXPECT_EQ(before["adverts"]["rewardsPaid"], 0);
    const std::pair<int, int> offer{before["adverts"]["offerPos"][0].get<int>(), before["adverts"]["offerPos"][1].get<int>()};
    EXPECT_EQ(offer, std::make_pair(840, 1660));

    // Five seconds of video, then the close button; the energy (30 of 40) reaches its maximum, so
    // the offer stays off though the next video has loaded.
    const Json watched = Run("wait 60\n" + Tap(offer) + "wait 330\n" + Tap(ScreenButton("CloseButton")) + "wait 90\n");
    EXPECT_EQ(watched["adverts"]["rewardsPaid"], 1) << watched.dump();
    EXPECT_EQ(watched["adverts"]["offerEnabled"], false);
    EXPECT_EQ(watched["adverts"]["loaded"], Json::array({"VideoReward"}));
    EXPECT_EQ(watched["adverts"]["displayed"], Json::array());
    EXPECT_EQ(watched["errors"], 0);

    // Tapping the offer again while the video plays lands on the video, not on the offer.
    const Json twice = Run("wait 60\n" + Tap(offer) + "wait 30\n" + Tap(offer) + "wait 300\n" +
                           Tap(ScreenButton("CloseButton")) + "wait 90\n");
    EXPECT_EQ(twice["adverts"]["rewardsPaid"], 1);
}

TEST_F(AdvertRunner, TheOfferClosedEarlyPaysNothing) {
    const Json before = Run("wait 60\n");
    const std::pair<int, int> offer{before["adverts"]["offerPos"][0].get<int>(), before["adverts"]["offerPos"][1].get<int>()};
    const Json closed = Run("wait 60\n" + Tap(offer) + "wait 90\n" + Tap(ScreenButton("SkipButton")) + "wait 90\n");
    EXPECT_EQ(closed["adverts"]["rewardsPaid"], 0) << closed.dump();
    EXPECT_EQ(closed["adverts"]["offerEnabled"], true) << "the next video has loaded and the energy is still short";
    EXPECT_EQ(closed["errors"], 0);

    // A run that ends while its video still shows ends cleanly too.
    const Json showing = Run("wait 60\n" + Tap(offer) + "wait 60\n");
    EXPECT_EQ(showing["adverts"]["displayed"], Json::array({"VideoReward"}));
    EXPECT_EQ(showing["adverts"]["rewardsPaid"], 0);
}

// The offer in the game itself, beside the energy counter: off while the energy is full; chest taps
// spend some, a video watched to the end pays 10 through the energy counter, which the HUD shows.
TEST_F(AdvertRunner, InTheGameTheOfferPaysTenEnergyThroughTheCounterAndTheHud) {
    const Json start = Run("wait 60\n", "Game");
    ASSERT_TRUE(start["adverts"].contains("offerPos")) << start["adverts"].dump();
    EXPECT_EQ(start["adverts"]["offerEnabled"], false) << "the energy starts full";
    const int maximum = start["energy"]["max"].get<int>();
    ASSERT_EQ(start["energy"]["count"], maximum);
    // The offer sits beside the energy counter, in the HUD bar at the top right.
    const Json& at = start["adverts"]["offerPos"];
    EXPECT_GT(at[0].get<int>(), 860);
    EXPECT_GT(at[1].get<int>(), 1780);

    // The first tap opens a chest, each further one spends one energy for an item.
    const std::pair<int, int> chest{start["chests"][0]["pos"][0].get<int>(), start["chests"][0]["pos"][1].get<int>()};
    std::string spend = "wait 60\n";
    for (int i = 0; i < 13; ++i) {
        spend += Tap(chest) + "wait 20\n";
    }
    const Json spent = Run(spend, "Game");
    ASSERT_EQ(spent["energy"]["count"], maximum - 12) << spent["energy"].dump();
    EXPECT_EQ(spent["adverts"]["offerEnabled"], true);

    const std::pair<int, int> offer{at[0].get<int>(), at[1].get<int>()};
    const Json watched = Run(spend + Tap(offer) + "wait 330\n" + Tap(ScreenButton("CloseButton")) + "wait 90\n", "Game");
    EXPECT_EQ(watched["adverts"]["rewardsPaid"], 1) << watched["adverts"].dump();
    EXPECT_EQ(watched["energy"]["count"], maximum - 2) << watched["energy"].dump();
    EXPECT_EQ(watched["resources"]["Energy"], maximum - 2);
    EXPECT_EQ(watched["hud"]["Energy"], std::to_string(maximum - 2));
    EXPECT_EQ(watched["errors"], 0);
}

}  // namespace
