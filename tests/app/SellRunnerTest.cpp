// Selling an item through the runner, as a player's finger or a simulated player would: the
// dump's "sell" says where the sell button and the undo are while they show (and what the sale
// pays), a tap there sells and undoes, an item of no value shows no button, and a sale is final
// once the game is closed: --continue restores the board and the resources it left, with a
// purchase made in the same run, and no undo.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "RunnerDump.h"
#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;
using AppTests::Describe;
using AppTests::Point;

class SellRunner : public ::testing::Test {
protected:
    Json Run(const std::string& script, const std::vector<std::string>& extra = {}) {
        return AppTests::SeededDump(dir, script, extra);
    }
    /// The first free tile of the seeded start, as "X Y" board coordinates and its canvas point.
    void FirstFreeTile() {
        if (!tileWords.empty()) {
            return;
        }
        const Json start = Run("");
        for (const Json& tile : start["board"]["tiles"]) {
            if (!tile["occupied"]) {
                tileWords = std::to_string(tile["x"].get<int>()) + " " + std::to_string(tile["y"].get<int>());
                tilePoint = Point(tile["pos"]);
                tileIndex = tile["y"].get<int>() * 7 + tile["x"].get<int>();
                return;
            }
        }
    }
    /// Puts an item on the first free tile and taps it: the panel offers it for sale.
    std::string Select(const std::string& typeAndLevel) {
        FirstFreeTile();
        return "spawn " + typeAndLevel + " " + tileWords + "\nwait 1\ntap " + tilePoint + "\nwait 2\n";
    }
    /// Where the sell button (and the undo in its place) is once it shows.
    std::string ButtonPoint() {
        if (buttonPoint.empty()) {
            const Json offered = Run(Select("shell 1"));
            buttonPoint = Point(offered["sell"]["sellPos"]);
        }
        return buttonPoint;
    }
    std::size_t Count(const Json& dump, const std::string& type, int level) {
        std::size_t count = 0;
        for (const Json& item : dump["registry"]) {
            count += item["type"] == type && item["level"] == level;
        }
        return count;
    }

    TestSupport::TempDir dir;
    std::string tileWords, tilePoint, buttonPoint;
    int tileIndex = 0;
};

TEST_F(SellRunner, TheDumpSaysWhereTheSellButtonAndTheUndoAreWhileTheyShow) {
    const Json start = Run("");
    ASSERT_TRUE(start.contains("sell")) << start.dump();
    EXPECT_EQ(start["sell"], Json::parse(R"({"sellPos": null, "price": null, "undoPos": null})"));

    const Json offered = Run(Select("shell 1"));  // a Cockle, 3 gold
    EXPECT_EQ(offered["info"], "Cockle\nLevel 2");
    EXPECT_EQ(offered["sell"]["price"], Json::parse(R"({"Gold": 3})"));
    ASSERT_EQ(offered["sell"]["sellPos"].size(), 2u);
    const double x = offered["sell"]["sellPos"][0], y = offered["sell"]["sellPos"][1];
    EXPECT_TRUE(x > 0 && x < 1080 && y > 0 && y < 1920) << offered["sell"];
    EXPECT_EQ(offered["sell"]["undoPos"], Json());

    // Sold: no sell button, the undo after a moment, where the sell button was.
    const std::string sold = Select("shell 1") + "tap " + ButtonPoint() + "\n";
    const Json justSold = Run(sold);
    EXPECT_EQ(justSold["sell"], Json::parse(R"({"sellPos": null, "price": null, "undoPos": null})"));
    EXPECT_EQ(justSold["resources"]["Gold"], 3);
    EXPECT_EQ(justSold["info"], "Sold Cockle\nfor 3 gold");
    EXPECT_EQ(justSold["board"]["tiles"][tileIndex]["item"], Json());
    const Json undoShown = Run(sold + "wait 30\n");
    EXPECT_EQ(undoShown["sell"]["sellPos"], Json());
    EXPECT_EQ(undoShown["sell"]["undoPos"], offered["sell"]["sellPos"]);
    EXPECT_EQ(undoShown["hud"]["Gold"], "3");
    // Five seconds after the sale it is gone.
    const Json later = Run(sold + "wait 300\n");
    EXPECT_EQ(later["sell"], Json::parse(R"({"sellPos": null, "price": null, "undoPos": null})"));
    EXPECT_EQ(later["errors"], 0);
}

TEST_F(SellRunner, ATapOnTheUndoPutsTheItemBackAndTakesThePaymentBack) {
    const Json before = Run(Select("shell 1"));
    const Json undone =
        Run(Select("shell 1") + "tap " + ButtonPoint() + "\nwait 30\ntap " + ButtonPoint() + "\nwait 60\n");
    EXPECT_EQ(undone["board"]["tiles"][tileIndex]["item"],
              Json::parse(R"({"type": "shell", "level": 1, "locked": false})"));
    EXPECT_EQ(undone["resources"], before["resources"]);
    EXPECT_EQ(undone["hud"]["Gold"], "0");
    EXPECT_EQ(undone["registry"].size(), before["registry"].size());
    EXPECT_EQ(undone["info"], "Cockle\nLevel 2");
    EXPECT_EQ(undone["sell"]["price"], Json::parse(R"({"Gold": 3})"));
    EXPECT_EQ(undone["sell"]["undoPos"], Json());
    EXPECT_EQ(undone["audio"]["played"]["sale"], 1);
    EXPECT_EQ(undone["errors"], 0);
}

TEST_F(SellRunner, AnItemOfNoValueShowsNoSellButton) {
    namespace fs = std::filesystem;
    const fs::path content = dir.Path() / "content";
    fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path file = content / "data" / "leaf.asset.json";
    Json asset = Json::parse(TestSupport::ReadFile(file));
    asset["fields"]["mergeItemVariantDatas"][0]["value"] = 0;
    dir.Write("content/data/leaf.asset.json", asset.dump(2));

    const Json worthless = Run(Select("leaf 0"), {"--content", content.string()});
    EXPECT_EQ(worthless["info"], "Sprout\nLevel 1");
    EXPECT_EQ(worthless["sell"], Json::parse(R"({"sellPos": null, "price": null, "undoPos": null})"));
    const Json worth = Run(Select("leaf 1"), {"--content", content.string()});
    EXPECT_EQ(worth["sell"]["price"], Json::parse(R"({"XP": 2})"));
    // A tap where the button would be does nothing.
    const Json tapped = Run(Select("leaf 0") + "tap " + Point(worth["sell"]["sellPos"]) + "\nwait 30\n",
                            {"--content", content.string()});
    EXPECT_EQ(Count(tapped, "leaf", 0), Count(worthless, "leaf", 0));
    EXPECT_EQ(tapped["resources"], worthless["resources"]);
    EXPECT_EQ(tapped["errors"], 0);
}

TEST_F(SellRunner, AnUndoTimeBelowZeroIsOneErrorNamingTheFieldAndTheUsualTimeStands) {
    namespace fs = std::filesystem;
    const fs::path content = dir.Path() / "content";
    fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
    const std::string scene = TestSupport::ReadFile(content / "scenes" / "Game.scene.json");
    const std::string field = "\"undoSeconds\": 5";
    ASSERT_NE(scene.find(field), std::string::npos);
    std::string edited = scene;
    edited.replace(edited.find(field), field.size(), "\"undoSeconds\": -2");
    dir.Write("content/scenes/Game.scene.json", edited);

    const Json sold = Run(Select("shell 1") + "tap " + ButtonPoint() + "\nwait 30\n", {"--content", content.string()});
    EXPECT_EQ(sold["errors"], 1);
    EXPECT_EQ(sold["resources"]["Gold"], 3);
    EXPECT_FALSE(sold["sell"]["undoPos"].is_null()) << "the usual five seconds";
    const std::string log = TestSupport::ReadFile(dir.Path() / "data" / "merge-board.log");
    EXPECT_NE(log.find("ItemSeller on 'Canvas/InfoPanel/Sell': undoSeconds is -2; it cannot be below 0"),
              std::string::npos)
        << log;
}

TEST_F(SellRunner, ContinueRestoresWhatASaleAndAPurchaseLeftWithoutAnUndo) {
    // A saved game with gems to spend.
    Run("", {"--continue"});
    const auto saveFile = dir.Path() / "data" / "progress.json";
    Json save = Json::parse(TestSupport::ReadFile(saveFile));
    for (Json& entry : save["resources"]) {
        if (entry["resource"] == "Gems") {
            entry["value"] = 30;
        }
    }
    dir.Write("data/progress.json", save.dump());
    const Json start = Run("", {"--continue"});
    const std::string shopPos = Point(start["shopPos"]);
    std::string pouch;
    const Json shop = Run("tap " + shopPos + "\nwait 40\n", {"--continue"});
    for (const Json& offer : shop["shop"]["offers"]) {
        if (offer["id"] == "gold_pouch") {
            pouch = Point(offer["pricePos"]);
        }
    }
    ASSERT_FALSE(pouch.empty());
    const std::string sellPoint = ButtonPoint();

    // Sell a Scallop (7 gold), then buy the gold pouch (10 gems for 250 gold), and quit within the
    // undo's five seconds.
    // (The restore replaces the board in the first frame, so the item is spawned after it.)
    const Json played = Run("wait 1\n" + Select("shell 2") + "tap " + sellPoint + "\nwait 20\ntap " + shopPos +
                                "\nwait 40\ntap " + pouch + "\nwait 10\n",
                            {"--continue"});
    EXPECT_EQ(played["resources"]["Gold"], 257);
    EXPECT_EQ(played["resources"]["Gems"], 20);
    EXPECT_EQ(Count(played, "shell", 2), 0u);
    EXPECT_EQ(played["shop"]["message"], "Bought Gold Pouch");
    EXPECT_EQ(played["errors"], 0);
    const Json saved = Json::parse(TestSupport::ReadFile(saveFile));
    for (const auto& [key, value] : saved.items()) {
        EXPECT_EQ(key.find("sell"), std::string::npos) << "the undo is not kept: " << key;
        EXPECT_EQ(key.find("undo"), std::string::npos) << "the undo is not kept: " << key;
    }

    const Json again = Run("", {"--continue"});
    EXPECT_EQ(again["resources"], played["resources"]);
    EXPECT_EQ(again["registry"], played["registry"]);
    EXPECT_EQ(again["board"]["tiles"][tileIndex]["item"], Json());
    EXPECT_EQ(again["sell"], Json::parse(R"({"sellPos": null, "price": null, "undoPos": null})"));
    // A tap where the undo was finds nothing to undo: the sale is final.
    const Json tapped = Run("tap " + sellPoint + "\nwait 30\n", {"--continue"});
    EXPECT_EQ(tapped["resources"], played["resources"]);
    EXPECT_EQ(Count(tapped, "shell", 2), 0u);
    EXPECT_EQ(tapped["errors"], 0);
}

}  // namespace
