// The phone's back button and screens that never go stale, through the runner: input scripts'
// `back` lines close what is open innermost first (the advert's skip, the out-of-energy panel, the
// settings, the mission board, the shop), a tap on a panel's dim closes it, recordings keep the
// lines, and the dump's `info` is null whenever the info panel's default view shows.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RunnerDump.h"
#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;

std::string Tap(const Json& pos) {
    return "tap " + std::to_string(pos[0].get<int>()) + " " + std::to_string(pos[1].get<int>()) + "\n";
}

class BackButtonRunner : public ::testing::Test {
protected:
    /// A headless run of the game scene with a fixed seed; returns the dump.
    Json Run(const std::string& script, const std::vector<std::string>& extra = {}) {
        return AppTests::SeededDump(dir, script, extra);
    }
    /// What is open, innermost first.
    static std::string Open(const Json& dump) {
        std::vector<std::string> open;
        if (!dump["adverts"]["displayed"].empty()) {
            open.push_back("advert");
        }
        if (dump["outOfEnergy"]["shown"] == true) {
            open.push_back("out of energy");
        }
        if (dump["settings"]["shown"] == true) {
            open.push_back("settings");
        }
        if (dump["missionBoard"]["shown"] == true) {
            open.push_back("mission board");
        }
        if (dump["view"] == "shop") {
            open.push_back("shop");
        }
        std::string text;
        for (const std::string& what : open) {
            text += (text.empty() ? "" : ", ") + what;
        }
        return text;
    }
    static std::vector<Json> Highlighted(const Json& dump) {
        std::vector<Json> lit;
        for (const Json& tile : dump["board"]["tiles"]) {
            if (tile["highlighted"] == true) {
                lit.push_back(Json::array({tile["x"], tile["y"]}));
            }
        }
        return lit;
    }

    TestSupport::TempDir dir;
    const Json start = Run("");
};

TEST_F(BackButtonRunner, BackLinesCloseWhatIsOpenInnermostFirstAndNothingOnceAllIsClosed) {
    ASSERT_EQ(start["errors"], 0);
    // Ten items from the wood chest bring the energy down far enough for the video's reward; then
    // the shop, with the HUD's settings over it.
    std::string script = "wait 60\n" + Tap(start["chests"][0]["pos"]);
    for (int i = 0; i < 10; ++i) {
        script += Tap(start["chests"][0]["pos"]);
    }
    script += Tap(start["shopPos"]) + "wait 60\n" + Tap(start["settings"]["openPos"]);
    struct Step {
        std::string Line;
        std::string Open;
    };
    const Step steps[] = {
        {"", "settings, shop"},
        {"back\n", "shop"},
        {Tap(start["adverts"]["offerPos"]) + "wait 30\n", "advert, shop"},  // the video plays over the shop
        {"back\n", "shop"},                                                 // its skip
        {"back\nwait 60\n", ""},                                            // back to the board
        {"back\nback\n", ""},                                               // nothing open: nothing happens
        {Tap(start["missionBoard"]["openPos"]), "mission board"},
        {"back\n", ""},
    };
    for (const Step& step : steps) {
        // The advert closes a moment after its skip (the SDK says so): a press in that frame still
        // goes to it, so each step lets two frames pass.
        script += step.Line + "wait 2\n";
        SCOPED_TRACE(script);
        const Json dump = Run(script);
        EXPECT_EQ(Open(dump), step.Open);
        EXPECT_TRUE(dump["info"].is_string()) << "the chest's text stays";
        EXPECT_EQ(dump["errors"], 0);
    }
    const Json end = Run(script);
    EXPECT_EQ(end["adverts"]["rewardsPaid"], 0) << "a skipped video pays nothing";
    EXPECT_EQ(end["energy"]["count"], 40);
}

TEST_F(BackButtonRunner, TheOutOfEnergyPanelClosesFirstAndTheChestStaysAsItWas) {
    // A saved game of the seeded start without energy (a unit back in 20 s).
    const std::vector<std::string> kept = {"--continue"};
    Run("wait 2\n", kept);
    Json save = Json::parse(TestSupport::ReadFile(dir.Path() / "data" / "progress.json"));
    for (Json& entry : save["resources"]) {
        if (entry["resource"] == "Energy") {
            entry["value"] = 0;
        }
    }
    save.merge_patch(Json{{"energy", {{"timeToFull", 1000}}}, {"savedAt", {{"year", 2100}}}});
    const std::string saved = save.dump();
    auto runSaved = [&](const std::string& script) {
        dir.Write("data/progress.json", saved);
        return Run(script, kept);
    };
    // The wood chest opened, then tapped again: without energy, the panel; the gear under its dim.
    const std::string opened =
        "wait 2\n" + Tap(start["chests"][0]["pos"]) + "wait 5\n" + Tap(start["chests"][0]["pos"]) + "wait 30\n";
    const Json panel = runSaved(opened);
    ASSERT_EQ(panel["outOfEnergy"]["shown"], true);
    const Json closed = runSaved(opened + "back\nwait 2\n");
    EXPECT_EQ(closed["outOfEnergy"]["shown"], false);
    EXPECT_EQ(Open(closed), "");
    EXPECT_EQ(closed["chests"][0], panel["chests"][0]);
    EXPECT_EQ(closed["energy"]["count"], 0);
    EXPECT_EQ(runSaved(opened + "back\nback\nwait 2\n")["outOfEnergy"]["shown"], false) << "nothing more to close";
    EXPECT_EQ(closed["errors"], 0);
}

TEST_F(BackButtonRunner, ATapOnThePanelsDimClosesItAndGoesNoFurther) {
    // The tap lands on the dim over the wood chest: it closes the panel, and the chest hears nothing.
    const std::string onChest = Tap(start["chests"][0]["pos"]);
    for (const char* panel : {"settings", "missionBoard"}) {
        SCOPED_TRACE(panel);
        const std::string opened = Tap(start[panel]["openPos"]) + "wait 2\n";
        ASSERT_EQ(Run(opened)[panel]["shown"], true);
        const Json closed = Run(opened + onChest + "wait 2\n");
        EXPECT_EQ(closed[panel]["shown"], false);
        EXPECT_TRUE(closed["info"].is_null());
        EXPECT_EQ(Run(opened + onChest + onChest + "wait 2\n")["info"], "Chest Spawns:\nleaf, flower")
            << "the chest takes taps again";
    }
}

TEST_F(BackButtonRunner, AVideoPlayedThroughIsClosedByTheBackButtonAndPays) {
    std::string script = "wait 60\n" + Tap(start["chests"][0]["pos"]);
    for (int i = 0; i < 10; ++i) {
        script += Tap(start["chests"][0]["pos"]);
    }
    script += Tap(start["adverts"]["offerPos"]) + "wait 330\n";
    ASSERT_EQ(Open(Run(script)), "advert");
    const Json closed = Run(script + "back\nwait 30\n");
    EXPECT_EQ(Open(closed), "");
    EXPECT_EQ(closed["adverts"]["rewardsPaid"], 1);
    EXPECT_EQ(closed["energy"]["count"], 50);
}

TEST_F(BackButtonRunner, ARecordingKeepsTheBackLinesAndReplaysToTheSameScreens) {
    const std::string script = Tap(start["settings"]["openPos"]) + "back\nwait 3\n" + Tap(start["shopPos"]) +
                               "wait 60\n" + Tap(start["settings"]["openPos"]) + "back\nwait 2\n";
    const std::filesystem::path recording = dir.Path() / "recording.txt";
    const Json played = Run(script, {"--record", recording.string()});
    ASSERT_EQ(Open(played), "shop");
    std::istringstream lines(TestSupport::ReadFile(recording));
    int backs = 0;
    for (std::string line; std::getline(lines, line);) {
        backs += line == "back";
    }
    EXPECT_EQ(backs, 2);

    const Json replayed = Run(TestSupport::ReadFile(recording));
    EXPECT_EQ(Open(replayed), "shop");
    EXPECT_EQ(replayed["settings"], played["settings"]);
    EXPECT_EQ(replayed["frame"], played["frame"]);
}

TEST_F(BackButtonRunner, TheInfoIsNullAndNoTileLitOnceTheSelectedItemLeavesTheBoard) {
    // The first order asks for a leaf of level 1: spawned on (0, 0), selected, then collected.
    const std::string selected = "spawn leaf 1 0 0\nwait 1\n" + Tap(start["board"]["tiles"][0]["pos"]);
    const Json shown = Run(selected + "wait 1\n");
    EXPECT_EQ(shown["info"], "Leaf\nLevel 2");
    EXPECT_EQ(Highlighted(shown), std::vector<Json>{Json::array({0, 0})});

    const Json collected =
        Run(selected + Tap(start["missionBoard"]["openPos"]) + Tap(start["missionBoard"]["slots"][0]["collectPos"]) +
            Tap(start["missionBoard"]["closePos"]) + "wait 1\n");
    EXPECT_EQ(collected["missions"]["completed"], Json::array({0}));
    EXPECT_TRUE(collected["info"].is_null());
    EXPECT_TRUE(Highlighted(collected).empty());

    // Sold through the panel's button: no tile lit, and the panel says what the sale paid.
    ASSERT_FALSE(shown["sell"]["sellPos"].is_null());
    const Json sold = Run(selected + Tap(shown["sell"]["sellPos"]) + "wait 1\n");
    EXPECT_TRUE(sold["board"]["tiles"][0]["item"].is_null());
    EXPECT_EQ(sold["info"], "Sold Leaf\nfor 2 XP");
    EXPECT_TRUE(Highlighted(sold).empty());

    // A merge of the selected item names and lights what it made.
    const Json merged = Run(selected + "spawn leaf 1 1 0\nwait 1\n" + "drag " +
                            std::to_string(start["board"]["tiles"][1]["pos"][0].get<int>()) + " " +
                            std::to_string(start["board"]["tiles"][1]["pos"][1].get<int>()) + " " +
                            std::to_string(start["board"]["tiles"][0]["pos"][0].get<int>()) + " " +
                            std::to_string(start["board"]["tiles"][0]["pos"][1].get<int>()) + " 8\nwait 30\n");
    EXPECT_EQ(merged["info"], "Sprig\nLevel 3") << merged["board"]["tiles"][0].dump();
    EXPECT_EQ(Highlighted(merged), std::vector<Json>{Json::array({0, 0})});
}

TEST_F(BackButtonRunner, TwoItemsOfTheLastLevelSayTheHighestLevelIsReached) {
    const Json& from = start["board"]["tiles"][0]["pos"];
    const Json& to = start["board"]["tiles"][1]["pos"];
    const Json dump = Run("spawn star 5 0 0\nspawn star 5 1 0\nwait 1\ndrag " + std::to_string(from[0].get<int>()) +
                          " " + std::to_string(from[1].get<int>()) + " " + std::to_string(to[0].get<int>()) + " " +
                          std::to_string(to[1].get<int>()) + " 8\nwait 30\n");
    EXPECT_EQ(dump["info"], "Highest level reached");
    EXPECT_EQ(dump["board"]["tiles"][0]["item"], Json::parse(R"({"type": "star", "level": 5, "locked": false})"));
    EXPECT_EQ(dump["board"]["tiles"][1]["item"], Json::parse(R"({"type": "star", "level": 5, "locked": false})"));
}

TEST_F(BackButtonRunner, ARestoredGameShowsTheDefaultViewAndLightsNoTile) {
    const std::vector<std::string> kept = {"--continue"};
    const Json played = Run(
        "spawn shell 2 3 3\nspawn leaf 1 4 4\nwait 2\n" + Tap(start["board"]["tiles"][24]["pos"]) + "wait 2\n", kept);
    ASSERT_FALSE(Highlighted(played).empty());
    ASSERT_FALSE(played["info"].is_null());
    const Json restored = Run("wait 2\n", kept);
    EXPECT_EQ(restored["progress"]["restored"], true);
    EXPECT_EQ(restored["registry"].size(), played["registry"].size());
    EXPECT_TRUE(Highlighted(restored).empty());
    EXPECT_TRUE(restored["info"].is_null());
}

}  // namespace
