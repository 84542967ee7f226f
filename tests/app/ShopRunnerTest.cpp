// The shop view through the runner: its button plays the clip that brings the shop in, the back
// button during that clip cuts it and brings the board back, and the board plays on afterwards.
// The shop sells: the dump's "shop" lists the offers, a tap on a price buys or says why not, a
// purchase is kept by --continue, and an offer the content gets wrong is left out.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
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

// Plays the game as a separate process: a test passes in a script, which runs from a seeded start,
// and checks the JSON dump that comes back. The positions to tap are read from an earlier dump, so
// a test may run the game once to find a button and again to press it; this relies on the same
// seed and script giving the same layout. The runs of one test share a temporary folder, which is
// how a --continue run finds the save another one left. A script has to open the shop before it
// taps a price.
class ShopRunner : public ::testing::Test {
protected:
    Json Run(const std::string& script, const std::vector<std::string>& extra = {}) {
        return AppTests::SeededDump(dir, script, extra);
    }
    /// The canvas position of the object at this path in the dump's object list.
    static Json PositionOf(const Json& dump, const std::string& path) {
        // The first object with the path wins, so a path that several objects share gives the
        // position of the one dumped first.
        for (const Json& object : dump["objects"]) {
            if (object["path"] == path) {
                return object["pos"];
            }
        }
        // A path that is not in the dump gives null, which equals no pair of coordinates, so the
        // caller's comparison fails.
        return Json();
    }

    /// The offer of this id in a dump's "shop".
    static Json Offer(const Json& dump, const std::string& id) {
        for (const Json& offer : dump["shop"]["offers"]) {
            if (offer["id"] == id) {
                return offer;
            }
        }
        // An unknown id gives null, and a field read from that is null too: it equals neither true
        // nor false, so a check of "enabled" fails either way.
        return Json();
    }
    /// The lines that open the shop and wait for its clip; the prices are on screen then.
    std::string ToShop() {
        // The button is looked up once per test, by an extra run with an empty script; later calls
        // reuse the position.
        if (shopPos.empty()) {
            shopPos = Point(Run("")["shopPos"]);
        }
        // A wait of 40 is enough for the whole clip, while after a wait of 8 the views are still
        // moving, as the cut-clip test checks.
        return "tap " + shopPos + "\nwait 40\n";
    }
    /// Taps the price of each offer in turn, as they lie once the shop shows.
    std::string TapPrices(const std::vector<std::string>& ids) {
        // The dump has to come from a run with the shop open: at the start the prices lie beyond
        // the canvas, at x above 1080. It is kept, so further calls need no new run.
        if (open.is_null()) {
            open = Run(ToShop());
        }
        std::string lines;
        for (const std::string& id : ids) {
            // These lines do not open the shop themselves, so they belong after those of ToShop in
            // a script. The short wait lets one tap be handled before the next.
            lines += "tap " + Point(Offer(open, id)["pricePos"]) + "\nwait 5\n";
        }
        return lines;
    }
    /// A saved game of the seeded start whose totals are these (made by a --continue run, then
    /// edited as a player's progress would have them).
    void SaveWith(const std::map<std::string, int>& totals) {
        // This run is what puts progress.json there to edit; without it the read below would find
        // no save.
        Run("", {"--continue"});
        const auto file = dir.Path() / "data" / "progress.json";
        Json save = Json::parse(TestSupport::ReadFile(file));
        for (Json& entry : save["resources"]) {
            // Resources that are not named in the totals keep their saved value, and a name the
            // save does not list changes nothing.
            if (const auto total = totals.find(entry["resource"]); total != totals.end()) {
                entry["value"] = total->second;
            }
        }
        dir.Write("data/progress.json", save.dump());
    }

    TestSupport::TempDir dir;
    // Empty until ToShop has looked the button up.
    std::string shopPos;
    // The dump of an opened shop, null until TapPrices needs it.
    Json open;
};

TEST_F(ShopRunner, TheStartShowsTheBoardWithTheShopButtonOnScreen) {
    const Json start = Run("");
    EXPECT_EQ(start["view"], "board");
    // The sizes are asserted before the coordinates are read, so a missing position ends the test
    // here rather than in a failed conversion to a number.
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
    // Both views slide left by one canvas width of 1080: the shop from x 1620 to 540, the board
    // from 540 to -540. Their heights stay as they were.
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
    // 1620 is where the shop rests when hidden and 540 where it rests when shown, so a value
    // strictly between them proves that the clip has not finished.
    ASSERT_TRUE(shopX > 540 && shopX < 1620) << "the clip is still moving the views: " << shopX;

    // The same lines are played again from the start, so the back button is where the part-way
    // dump saw it when the tap comes.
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
        // The first two free tiles are taken whatever the seed has placed, so the spawned stars
        // cannot land on an item.
        if (!tile["occupied"] && free.size() < 2) {
            free.push_back(tile);
        }
    }
    ASSERT_EQ(free.size(), 2u);
    auto words = [](const Json& tile) {
        return std::to_string(tile["x"].get<int>()) + " " + std::to_string(tile["y"].get<int>());
    };
    // The inner run is there just to learn where the back button lies once the shop is open. The
    // drag uses the tile positions of the start, so it also checks that the board came back to its
    // exact place.
    const std::string script = "spawn star 0 " + words(free[0]) + "\nspawn star 0 " + words(free[1]) +
                               "\nwait 1\ntap " + Point(start["shopPos"]) + "\nwait 40\ntap " +
                               Point(Run("tap " + Point(start["shopPos"]) + "\nwait 40\n")["boardPos"]) +
                               "\nwait 40\ndrag " + Point(free[0]["pos"]) + " " + Point(free[1]["pos"]) +
                               " 10\nwait 30\n";
    const Json merged = Run(script);
    EXPECT_EQ(merged["view"], "board");
    // The tiles are listed row by row, seven to a row: x 3, y 2 is entry 2 * 7 + 3 = 17. Two stars
    // of level 0 become one of level 1 on the tile the drag ends on, and the tile it came from is
    // free.
    const Json& tile = merged["board"]["tiles"][free[1]["y"].get<int>() * 7 + free[1]["x"].get<int>()];
    EXPECT_EQ(tile["item"], Json::parse(R"({"type": "star", "level": 1, "locked": false})"));
    EXPECT_EQ(merged["board"]["tiles"][free[0]["y"].get<int>() * 7 + free[0]["x"].get<int>()]["occupied"], false);
}

TEST_F(ShopRunner, TheDumpListsTheOffersWithTheirPricesAndWhereToTapThem) {
    const Json start = Run("");
    ASSERT_TRUE(start.contains("shop")) << start.dump();
    EXPECT_EQ(start["shop"]["message"], Json());
    std::vector<std::string> ids;
    for (const Json& offer : start["shop"]["offers"]) {
        ids.push_back(offer["id"]);
        // A new player has no gems or gold and full energy: nothing can be bought yet.
        EXPECT_EQ(offer["enabled"], false) << offer;
        EXPECT_GT(offer["pricePos"][0].get<double>(), 1080.0) << "the prices wait off screen with the shop";
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"energy_refill", "gold_pouch", "gem_handful", "lucky_star"}));
    EXPECT_EQ(Offer(start, "energy_refill")["price"], Json::parse(R"({"Gems": 20})"));
    EXPECT_EQ(Offer(start, "gold_pouch")["price"], Json::parse(R"({"Gems": 10})"));
    EXPECT_EQ(Offer(start, "gem_handful")["price"], Json::parse(R"({"Gold": 500})"));
    EXPECT_EQ(Offer(start, "lucky_star")["price"], Json::parse(R"({"Gems": 25})"));

    const Json shown = Run(ToShop());
    for (const Json& offer : shown["shop"]["offers"]) {
        const double x = offer["pricePos"][0], y = offer["pricePos"][1];
        EXPECT_TRUE(x > 0 && x < 1080 && y > 0 && y < 1920) << offer;
    }
}

TEST_F(ShopRunner, ATapOnAPriceThePlayerCannotPaySpendsNothingAndSaysWhy) {
    const Json start = Run("");
    // A new player lacks the gems as well, so this also fixes which reason comes first: full
    // energy is told before the missing 20 gems.
    const Json refill = Run(ToShop() + TapPrices({"energy_refill"}));
    EXPECT_EQ(refill["shop"]["message"], "Energy is already full");
    EXPECT_EQ(refill["resources"], start["resources"]);
    const Json pouch = Run(ToShop() + TapPrices({"gold_pouch"}));
    EXPECT_EQ(pouch["shop"]["message"], "Not enough gems");
    EXPECT_EQ(pouch["resources"], start["resources"]);
    const Json handful = Run(ToShop() + TapPrices({"gem_handful"}));
    EXPECT_EQ(handful["shop"]["message"], "Not enough gold");
    EXPECT_EQ(handful["errors"], 0);
}

TEST_F(ShopRunner, APurchaseIsKeptByContinueWithWhatItBoughtAndPaid) {
    // 100 gems cover the star (25) and the pouch (10), while 40 gold is far below the 500 of the
    // gem handful.
    SaveWith({{"Gems", 100}, {"Gold", 40}});
    const Json before = Run("", {"--continue"});
    ASSERT_EQ(before["resources"]["Gems"], 100);
    for (const char* id : {"gold_pouch", "lucky_star"}) {
        EXPECT_EQ(Offer(before, id)["enabled"], true) << id;
    }
    EXPECT_EQ(Offer(before, "gem_handful")["enabled"], false);

    // ToShop and TapPrices make runs of their own without --continue before this one starts; the
    // test relies on those leaving the edited save alone.
    const Json bought = Run(ToShop() + TapPrices({"lucky_star", "gold_pouch"}) + "wait 60\n", {"--continue"});
    // 100 - 25 - 10 = 65 gems, and the pouch brings the gold from 40 to 290, that is 250 more.
    EXPECT_EQ(bought["resources"]["Gems"], 65);
    EXPECT_EQ(bought["resources"]["Gold"], 290);
    EXPECT_EQ(bought["hud"]["Gems"], "65");
    EXPECT_EQ(bought["hud"]["Gold"], "290");
    EXPECT_EQ(bought["shop"]["message"], "Bought Gold Pouch");
    auto stars = [&](const Json& dump) {
        int count = 0;
        for (const Json& item : dump["registry"]) {
            // Each match adds 1, as the condition converts from bool. The star that was bought has
            // level 3 and is not locked.
            count += item["type"] == "star" && item["level"] == 3 && item["locked"] == false;
        }
        return count;
    };
    EXPECT_EQ(stars(bought), stars(before) + 1);
    // Together with the count of stars this shows that the star is the one item added: the pouch
    // places nothing on the board.
    EXPECT_EQ(bought["registry"].size(), before["registry"].size() + 1);
    EXPECT_EQ(bought["errors"], 0);

    const Json again = Run("", {"--continue"});
    EXPECT_EQ(again["resources"], bought["resources"]);
    EXPECT_EQ(again["registry"], bought["registry"]);
    EXPECT_EQ(again["shop"]["message"], Json()) << "the panel's text is not kept";
}

TEST_F(ShopRunner, AnOfferTheContentGetsWrongIsLeftOutWithOneErrorAndTheGameGoesOn) {
    namespace fs = std::filesystem;
    const fs::path content = dir.Path() / "content";
    // The edits go to a copy, so the content other tests read stays as it is.
    fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
    auto edit = [&](const std::string& id, const std::function<void(Json&)>& change) {
        const fs::path file = content / "shop" / "offers" / (id + ".asset.json");
        Json asset = Json::parse(TestSupport::ReadFile(file));
        change(asset["fields"]);
        dir.Write("content/shop/offers/" + id + ".asset.json", asset.dump(2));
    };
    edit("gold_pouch", [](Json& f) { f["priceResource"] = "Diamonds"; });
    // This offer gets two faults at once, to show that they share one error.
    edit("lucky_star", [](Json& f) {
        f["effect"]["level"] = 9;
        f["priceAmount"] = 0;
    });
    const Json dump = Run("", {"--content", content.string()});
    std::vector<std::string> ids;
    for (const Json& offer : dump["shop"]["offers"]) {
        ids.push_back(offer["id"]);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"energy_refill", "gem_handful"}));
    // Three faults in two offers make two errors, one per offer.
    EXPECT_EQ(dump["errors"], 2);
    const std::string log = TestSupport::ReadFile(dir.Path() / "data" / "merge-board.log");
    auto lines = [&](const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(lines("shop offer 'shop/offers/gold_pouch.asset.json'"), 1u) << log;
    EXPECT_EQ(lines("shop offer 'shop/offers/lucky_star.asset.json'"), 1u) << log;
    EXPECT_NE(log.find("priceResource: 'Diamonds' is not a resource"), std::string::npos) << log;
    EXPECT_NE(log.find("effect.level: 'star' has no level 9 (its levels are 0 to 5)"), std::string::npos) << log;
    EXPECT_NE(log.find("priceAmount: the price 0 is not above 0"), std::string::npos) << log;
    // The rows fill with the rest; the last two are hidden and have no price to tap.
    const Json shown = Run(ToShop(), {"--content", content.string()});
    // ToShop looks the button up with the standard content, so this relies on the copy having it
    // at the same place.
    EXPECT_EQ(shown["shop"]["offers"].size(), 2u);
    EXPECT_EQ(shown["shop"]["offers"][1]["pricePos"].size(), 2u);
}

}  // namespace
