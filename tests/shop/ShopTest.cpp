// The shop in the real game scene, with a finger through the UI event system: the offers come from
// their assets, a tap on a price buys at once (the price paid, the effect applied, the row's
// confirmation, the purchase event), a purchase that cannot be made spends nothing, shakes the
// tag and says why, and each tag looks greyed while its offer cannot be bought.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/GameSceneFixture.h"
#include "shop/SceneSwitcher.h"
#include "shop/ShopManager.h"
#include "shop/ShopOfferDataAsset.h"
#include "shop/ShopOfferElement.h"

namespace {

using GameSceneTests::GameScene;

// Gives the first T found, going through the roots in order; it does not look for a second one. It
// throws when there is none, so callers get a reference they need not check.
template <class T>
T& OnlyOne(const GameScene& game) {
    const Engine::Scene& scene = game.World->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (T* found = scene.Root(i).GetComponentInChildren<T>(true)) {
            return *found;
        }
    }
    throw std::runtime_error("the game scene lacks a component the shop needs");
}

// Holds the running game and the helpers that the purchase and refusal suites share. The members
// are public because the lambdas in the case tables reach them from outside through a Shop&.
class Shop : public ::testing::Test {
public:
    // Manager refers to an object inside Game, so Game has to be declared, and thus built, before
    // it.
    Shop() : Manager(OnlyOne<ShopManager>(Game)) {
        Purchases = Manager.OfferPurchased().CodeListeners.Add([this](const std::string& id) { Bought.push_back(id); });
    }
    // The listener refers to this fixture. It is taken off while Game and Bought still exist,
    // since members are destroyed only after this body.
    ~Shop() override { Manager.OfferPurchased().CodeListeners.Remove(Purchases); }

    /// The shop's button, then the clip that brings the shop in.
    void OpenShop() {
        Game.Tap(*Game.ButtonFor(OnlyOne<SceneSwitcher>(Game), "SwitchToShop"));
        // Gives the clip time to bring the rows to where a tap can reach them.
        Game.Seconds(0.7f);
    }
    // Finds the offer by id and takes the row with the same index, so offers and rows must run in
    // parallel. A missing row throws from at() instead of reading past the end.
    ShopOfferElement& Row(const std::string& id) {
        for (std::size_t i = 0; i < Manager.Offers().size(); ++i) {
            if (Manager.Offers()[i]->Id() == id) {
                return *Manager.OfferRows().at(i).Get();
            }
        }
        throw std::runtime_error("no offer '" + id + "' on sale");
    }
    Engine::SceneObject& Tag(const std::string& id) { return Row(id).PriceButton()->Owner(); }
    void TapPrice(const std::string& id) { Game.Tap(Tag(id)); }
    // Judges by the picture alone: only the sprite "ui/price_tag" counts as available, and any
    // other sprite, or none, counts as greyed.
    bool LooksAvailable(const std::string& id) {
        const Engine::Image* tag = Tag(id).GetComponent<Engine::Image>();
        return tag->Sprite() && tag->Sprite()->Path() == "ui/price_tag";
    }
    std::int32_t Held(PlayerResourceType type) const { return Game.Resources->GetResourceValue(type); }
    // Sets the amount and does not add to it: giving 10 gems and then 25 leaves 25.
    void Give(PlayerResourceType type, std::int32_t amount) { Game.Resources->SetResource(type, amount); }
    // Stands in "(none)" for a missing message, so a comparison prints something readable when it
    // fails.
    std::string Message() const { return Manager.Message().value_or("(none)"); }
    std::string Panel() const { return Manager.TextMessage()->Text(); }
    std::size_t Items() const { return Game.Registry->ActiveMergeItems().size(); }
    // Levels count from 0, so the offer's "level 4 star" is found as level 3. Empty entries in the
    // registry are skipped.
    std::size_t ItemsOf(const std::string& type, int level) const {
        std::size_t count = 0;
        for (const auto& item : Game.Registry->ActiveMergeItems()) {
            count += item && item->TypeId().ItemId() == type && item->Level() == level;
        }
        return count;
    }
    // Puts an item on each tile still free, taking one tile per item already there. The type
    // changes with each item and the level rises after every five: n = 0 is a shell at level 0, n
    // = 5 a shell at level 1, n = 29 a star at level 5, and n = 30 starts over. A type and level
    // thus repeat only after 30 items.
    void FillBoard() {
        const char* types[] = {"shell", "leaf", "gem", "flower", "star"};
        int n = 0;
        for (const BoardPosition& free : Game.FreeTiles(Game.Grid->Tiles().size() - Items())) {
            Game.Spawn(types[n % 5], n / 5 % 6, free);
            ++n;
        }
    }
    /// How far the tag strays from its place, and the row's largest scale, over these frames.
    struct Motion {
        float TagStray = 0.0f;
        // Starts at the resting scale, so only growth beyond it is recorded.
        float RowScale = 1.0f;
    };
    // Steps the game itself and keeps the extremes, so a movement that has ended by the last frame
    // is still seen. The tag's place on entry counts as rest, so call it before the shake has
    // moved the tag.
    Motion Watch(const std::string& id, int frames) {
        Motion motion;
        const float rest = Tag(id).LocalPosition().X;
        for (int i = 0; i < frames; ++i) {
            Game.Frame();
            motion.TagStray = std::max(motion.TagStray, std::fabs(Tag(id).LocalPosition().X - rest));
            motion.RowScale = std::max(motion.RowScale, Row(id).Owner().LocalScale().X);
        }
        return motion;
    }

    GameScene Game;
    ShopManager& Manager;
    // The ids from the purchase event, in order; a refused purchase must add nothing.
    std::vector<std::string> Bought;
    Engine::ListenerId Purchases = 0;
};

TEST_F(Shop, TheRowsShowTheOffersOfTheAssetsInTheirOrder) {
    // Has to stop the test on a mismatch, because the loop below indexes four rows.
    ASSERT_EQ(Manager.Offers().size(), 4u);
    const struct {
        const char* Id;
        const char* Name;
        const char* Text;
        const char* Amount;
        PlayerResourceType Price;
    } rows[] = {
        {"energy_refill", "Energy Refill", "Fills your energy to the top", "20", PlayerResourceType::Gems},
        {"gold_pouch", "Gold Pouch", "250 gold for new orders", "10", PlayerResourceType::Gems},
        {"gem_handful", "Gem Handful", "30 gems to spend", "500", PlayerResourceType::Gold},
        {"lucky_star", "Lucky Star", "A level 4 star on your board", "25", PlayerResourceType::Gems},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].Id);
        const ShopOfferElement& row = *Manager.OfferRows()[i].Get();
        EXPECT_EQ(Manager.Offers()[i]->Id(), rows[i].Id);
        // Rows are named by their index, counted from 0.
        EXPECT_EQ(row.Owner().Name(), "Offer(" + std::to_string(i) + ")");
        EXPECT_EQ(row.TextName()->Text(), rows[i].Name);
        EXPECT_EQ(row.TextDescription()->Text(), rows[i].Text);
        EXPECT_EQ(row.TextPriceAmount()->Text(), rows[i].Amount);
        // The currency icon follows the type of the price, not what the offer gives: the gem
        // handful shows gold.
        EXPECT_EQ(row.ImagePriceIcon()->Sprite(), PlayerResourceDataAccessor::GetResourceSprite(rows[i].Price));
        EXPECT_EQ(row.ImageIcon()->Sprite(), Manager.Offers()[i]->Icon());
    }
    // The offer's text says level 4 and the sprite says 3, because sprites are numbered from 0
    // like the levels.
    EXPECT_EQ(Manager.OfferRows()[3].Get()->ImageIcon()->Sprite()->Path(), "items/star_3");
    // Before the first purchase there is no message, and the panel shows its standing line
    // instead.
    EXPECT_FALSE(Manager.Message());
    EXPECT_EQ(Panel(), "Treats for your board");
}

// One successful purchase: SetUp provides the means before the shop opens, PriceLeft is what
// remains of the Price resource, and ExpectEffect checks what the offer gave.
struct PurchaseCase {
    const char* Name;
    const char* Offer;
    std::function<void(Shop&)> SetUp;
    PlayerResourceType Price;
    std::int32_t PriceLeft;
    std::function<void(Shop&)> ExpectEffect;
};

// Shop already derives from the test class, so only the parameter interface is added.
class ShopPurchase : public Shop, public ::testing::WithParamInterface<PurchaseCase> {};

struct PurchaseCases {
    // What is left follows from the prices: 30 gems less 20 leave 10 for the refill, 30 less 10
    // leave 20 for the pouch, 620 gold less 500 leave 120 for the handful, and 30 less 25 leave 5
    // for the star.
    static std::vector<PurchaseCase> All() {
        return {
            {"energyRefill", "energy_refill",
             [](Shop& s) {
                 s.Give(PlayerResourceType::Gems, 30);
                 // With full energy the refill would be refused, so some has to be spent first.
                 s.Game.Energy->SpendEnergy(17);
             },
             PlayerResourceType::Gems, 10,
             [](Shop& s) {
                 EXPECT_EQ(s.Game.Energy->CurrentEnergy(), s.Game.Energy->EnergyMaximum());
                 // The energy is kept in two places, the energy object and the player's resources,
                 // and a refill has to reach both.
                 EXPECT_EQ(s.Held(PlayerResourceType::Energy), s.Game.Energy->EnergyMaximum());
             }},
            {"goldPouch", "gold_pouch", [](Shop& s) { s.Give(PlayerResourceType::Gems, 30); }, PlayerResourceType::Gems,
             20, [](Shop& s) { EXPECT_EQ(s.Held(PlayerResourceType::Gold), 250); }},
            {"gemHandful", "gem_handful", [](Shop& s) { s.Give(PlayerResourceType::Gold, 620); },
             PlayerResourceType::Gold, 120, [](Shop& s) { EXPECT_EQ(s.Held(PlayerResourceType::Gems), 30); }},
            {"luckyStar", "lucky_star", [](Shop& s) { s.Give(PlayerResourceType::Gems, 30); }, PlayerResourceType::Gems,
             5,
             [](Shop& s) {
                 EXPECT_EQ(s.ItemsOf("star", 3), 1u);
                 // An empty text means that no mismatch was found on the board after the star was
                 // placed.
                 EXPECT_EQ(s.Game.BoardMismatch(), "");
             }},
        };
    }
};

// GoogleTest finds this function by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const PurchaseCase& c, std::ostream* out) { *out << c.Name; }

TEST_P(ShopPurchase, ATapOnThePricePaysItAppliesTheEffectAndConfirms) {
    const PurchaseCase& c = GetParam();
    c.SetUp(*this);
    // Lets the tags take in what SetUp changed before their looks are checked.
    Game.Frame();
    OpenShop();
    ASSERT_TRUE(LooksAvailable(c.Offer));
    const std::size_t itemsBefore = Items();
    TapPrice(c.Offer);
    EXPECT_EQ(Held(c.Price), c.PriceLeft);
    c.ExpectEffect(*this);
    // One tap must raise the event exactly once, with the id of this offer.
    EXPECT_EQ(Bought, std::vector<std::string>{c.Offer});
    const std::string name = Row(c.Offer).TextName()->Text();
    EXPECT_EQ(Message(), "Bought " + name);
    EXPECT_EQ(Panel(), "Bought " + name);
    // Only the star puts something on the board; the other offers must leave the number of items
    // alone.
    if (std::string(c.Offer) != "lucky_star") {
        EXPECT_EQ(Items(), itemsBefore);
    }
    // The row's short confirmation, which ends at rest; the tag stays where it is.
    const Motion motion = Watch(c.Offer, 30);
    EXPECT_GT(motion.RowScale, 1.0f);
    EXPECT_EQ(motion.TagStray, 0.0f);
    // Thirty frames are enough for the row to grow and come back to its normal scale.
    EXPECT_FLOAT_EQ(Row(c.Offer).Owner().LocalScale().X, 1.0f);
    // The HUD counts down to what is left.
    Game.Seconds(2.0f);
    // The resource was paid at the tap, but the number in the HUD runs down over time, so it is
    // read only after two more seconds.
    EXPECT_EQ(Game.HudText(c.Price), std::to_string(c.PriceLeft));
}

INSTANTIATE_TEST_SUITE_P(EachKind, ShopPurchase, ::testing::ValuesIn(PurchaseCases::All()),
                         [](const ::testing::TestParamInfo<PurchaseCase>& info) {
                             // Becomes part of the test's name, which GoogleTest limits to
                             // letters, digits and underscores; that is why the names are written
                             // as one word.
                             return std::string(info.param.Name);
                         });

struct RefusalCase {
    const char* Name;
    const char* Offer;
    std::function<void(Shop&)> SetUp;
    // Expected both as the shop's message and as the text in its panel.
    const char* Message;
};

class ShopRefusal : public Shop, public ::testing::WithParamInterface<RefusalCase> {};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.Name; }

// Takes stock before the tap and compares afterwards: the four resources, the energy object and
// the number of items must be unchanged, and no purchase may be announced.
TEST_P(ShopRefusal, SpendsNothingShakesTheTagAndSaysWhy) {
    const RefusalCase& c = GetParam();
    c.SetUp(*this);
    Game.Frame();
    OpenShop();
    EXPECT_FALSE(LooksAvailable(c.Offer));
    // All four are compared, not just the price, so an effect applied without payment would show
    // as well.
    const std::array<std::int32_t, 4> before = {Held(PlayerResourceType::XP), Held(PlayerResourceType::Gold),
                                                Held(PlayerResourceType::Gems), Held(PlayerResourceType::Energy)};
    // Read separately, because the energy object keeps a value of its own beside the resource.
    const std::int32_t energy = Game.Energy->CurrentEnergy();
    const std::size_t items = Items();
    TapPrice(c.Offer);
    EXPECT_EQ((std::array<std::int32_t, 4>{Held(PlayerResourceType::XP), Held(PlayerResourceType::Gold),
                                           Held(PlayerResourceType::Gems), Held(PlayerResourceType::Energy)}),
              before);
    EXPECT_EQ(Game.Energy->CurrentEnergy(), energy);
    EXPECT_EQ(Items(), items);
    EXPECT_TRUE(Bought.empty());
    EXPECT_EQ(Message(), c.Message);
    EXPECT_EQ(Panel(), c.Message);
    const float rest = 320.0f;
    // Must follow the tap directly, since Watch takes the position it finds as rest. The fixed 320
    // below then shows that the tag really came back to its place and did not settle elsewhere.
    const Motion motion = Watch(c.Offer, 30);
    EXPECT_GT(motion.TagStray, 5.0f) << "the tag does not shake";
    EXPECT_FLOAT_EQ(Tag(c.Offer).LocalPosition().X, rest);
    EXPECT_FALSE(LooksAvailable(c.Offer));
}

// The first three cases are one short of the price: 9 of 10 gems, 499 of 500 gold, 24 of 25 gems.
// The last two have 100 gems, more than enough, so the full energy or the full board must be the
// reason given.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShopRefusal,
    ::testing::Values(RefusalCase{"notEnoughGems", "gold_pouch", [](Shop& s) { s.Give(PlayerResourceType::Gems, 9); },
                                  "Not enough gems"},
                      RefusalCase{"notEnoughGold", "gem_handful",
                                  [](Shop& s) { s.Give(PlayerResourceType::Gold, 499); }, "Not enough gold"},
                      RefusalCase{"notEnoughGemsForTheStar", "lucky_star",
                                  [](Shop& s) { s.Give(PlayerResourceType::Gems, 24); }, "Not enough gems"},
                      RefusalCase{"theEnergyIsFull", "energy_refill",
                                  [](Shop& s) { s.Give(PlayerResourceType::Gems, 100); }, "Energy is already full"},
                      RefusalCase{"theBoardIsFull", "lucky_star",
                                  [](Shop& s) {
                                      s.Give(PlayerResourceType::Gems, 100);
                                      s.FillBoard();
                                  },
                                  "The board is full. Merge items to make room"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.Name); });

TEST_F(Shop, EachTagLooksGreyedWhileItsOfferCannotBeBoughtAndFollowsTheGame) {
    OpenShop();
    // The order is refill, pouch, handful, star, and the lists below read the same way.
    auto looks = [&] {
        return std::vector<bool>{LooksAvailable("energy_refill"), LooksAvailable("gold_pouch"),
                                 LooksAvailable("gem_handful"), LooksAvailable("lucky_star")};
    };
    // A new player has nothing to spend, and full energy.
    EXPECT_EQ(looks(), (std::vector<bool>{false, false, false, false}));
    const Engine::Image* currency = Row("gold_pouch").ImagePriceIcon();
    // The currency icon on the tag is darkened along with it and returns to full colour when the
    // offer comes within reach.
    EXPECT_LT(currency->Tint().R, 1.0f);

    // Ten gems are exactly the pouch's price, and too few for the refill at 20 or the star at 25.
    Give(PlayerResourceType::Gems, 10);
    Game.Frame();
    EXPECT_EQ(looks(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(currency->Tint().R, 1.0f);

    Give(PlayerResourceType::Gems, 25);
    // One point below the maximum is enough to make the refill useful and so available.
    Game.Energy->SpendEnergy(1);
    Game.Frame();
    EXPECT_EQ(looks(), (std::vector<bool>{true, true, false, true}));

    // Buying the refill takes 20 of the 25 gems: only the pouch is left in reach.
    TapPrice("energy_refill");
    // 25 gems less 20 leave 5, which is below the pouch's 10, so every tag is greyed. The refill
    // is also ruled out by the energy, now full.
    EXPECT_EQ(looks(), (std::vector<bool>{false, false, false, false}));

    // Money is no obstacle from here on, and 500 gold are exactly the handful's price. What stays
    // grey does so for other reasons: the refill because energy is full, the star because the
    // board is.
    Give(PlayerResourceType::Gems, 100);
    Give(PlayerResourceType::Gold, 500);
    FillBoard();
    Game.Frame();
    EXPECT_EQ(looks(), (std::vector<bool>{false, true, true, false}));
    for (const auto& offer : Manager.Offers()) {
        // The rule that permits a purchase and the look of the tag have to agree for each offer.
        EXPECT_EQ(Manager.CanBuy(*offer), LooksAvailable(offer->Id())) << offer->Id();
    }
}

// The first tap finds no gems and starts the shake. The two purchases then fall into it, and both
// the shake and the confirmation must still end at rest.
TEST_F(Shop, ABuyDuringTheShakeLeavesTheRowAtRestAndTwoBuysPayTwice) {
    OpenShop();
    TapPrice("gold_pouch");
    Game.Frame();
    Game.Frame();
    ASSERT_NE(Tag("gold_pouch").LocalPosition().X, 320.0f) << "the shake has begun";
    // Exactly two pouches at 10 gems each, so both taps succeed, leaving 0 gems and adding 2 times
    // 250 gold.
    Give(PlayerResourceType::Gems, 20);
    TapPrice("gold_pouch");
    TapPrice("gold_pouch");
    EXPECT_EQ(Held(PlayerResourceType::Gems), 0);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 500);
    EXPECT_EQ(Bought, (std::vector<std::string>{"gold_pouch", "gold_pouch"}));
    Game.Seconds(1.0f);
    EXPECT_FLOAT_EQ(Tag("gold_pouch").LocalPosition().X, 320.0f);
    EXPECT_FLOAT_EQ(Row("gold_pouch").Owner().LocalScale().X, 1.0f);
    // A third tap finds no gems left.
    TapPrice("gold_pouch");
    EXPECT_EQ(Message(), "Not enough gems");
    EXPECT_EQ(Held(PlayerResourceType::Gold), 500);
}

TEST_F(Shop, TheBoughtStarIsAnOrdinaryUnlockedItemThatMergesOn) {
    // Pays for two stars at 25 gems each, the pair needed for a merge.
    Give(PlayerResourceType::Gems, 50);
    OpenShop();
    TapPrice("lucky_star");
    TapPrice("lucky_star");
    // Has to stop the test here if a star is missing, because the drag below uses two positions.
    ASSERT_EQ(ItemsOf("star", 3), 2u);
    std::vector<BoardPosition> stars;
    for (const auto& item : Game.Registry->ActiveMergeItems()) {
        if (item->TypeId().ItemId() == "star" && item->Level() == 3) {
            EXPECT_FALSE(item->IsLocked());
            stars.push_back(item->BoardPosition());
        }
    }
    // The items can be dragged only with the board back in view, so the clip is given time to
    // return it.
    Game.Tap(*Game.ButtonFor(OnlyOne<SceneSwitcher>(Game), "SwitchToBoard"));
    Game.Seconds(0.7f);
    Game.Drag(stars[0], stars[1]);
    // The two level 3 stars are used up and make a single one of level 4, as with any other pair.
    EXPECT_EQ(ItemsOf("star", 3), 0u);
    EXPECT_EQ(ItemsOf("star", 4), 1u);
    EXPECT_EQ(Game.BoardMismatch(), "");
}

// ---- the offers' own checks ----

struct OfferFaultCase {
    const char* Name;
    // A function and not a finished asset, so the offer is built when its test runs and not when
    // the table is set up.
    std::function<std::shared_ptr<ShopOfferDataAsset>()> Make;
    std::vector<std::string> Fields;  ///< the fields at fault, in order
};

void PrintTo(const OfferFaultCase& c, std::ostream* out) { *out << c.Name; }

class ShopOfferFaults : public ::testing::TestWithParam<OfferFaultCase> {};

// An empty sprite is enough, since the check asks only whether an icon is there; the good cases
// below pass with it.
std::shared_ptr<Engine::Sprite> AnIcon() { return std::make_shared<Engine::Sprite>(); }

TEST_P(ShopOfferFaults, NameEveryFieldAtFault) {
    const OfferFaultCase& c = GetParam();
    // Stands in for the game's item types: "star" has six levels, 0 to 5, and any other type is
    // unknown.
    const ShopOfferDataAsset::LevelsOfType levels = [](const std::string& type) -> std::optional<std::int32_t> {
        if (type == "star") {
            return 6;
        }
        return std::nullopt;
    };
    std::vector<std::string> fields;
    for (const auto& fault : c.Make()->Faults(levels)) {
        fields.push_back(fault.Field);
        // Each fault must also explain itself, but the wording is left free.
        EXPECT_FALSE(fault.What.empty());
    }
    // The order counts too, and an offer without faults must give an empty list.
    EXPECT_EQ(fields, c.Fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShopOfferFaults,
    ::testing::Values(
        OfferFaultCase{
            "aGoodRefill",
            [] { return ShopOfferDataAsset::Make("r", "R", AnIcon(), "Gems", 1, ShopOfferEffectKind::FillEnergy); },
            {}},
        OfferFaultCase{"aGoodItem",
                       [] {
                           // Level 5 is the highest of six levels, so it must still pass.
                           return ShopOfferDataAsset::Make("s", "S", AnIcon(), "Gems", 5,
                                                           ShopOfferEffectKind::PlaceItem, "", 0,
                                                           MergeItemTypeId("star"), 5);
                       },
                       {}},
        OfferFaultCase{
            "anUnknownPriceResourceAndAPriceOfZero",
            [] { return ShopOfferDataAsset::Make("r", "R", AnIcon(), "Diamonds", 0, ShopOfferEffectKind::FillEnergy); },
            {"priceResource", "priceAmount"}},
        OfferFaultCase{
            "aNegativePrice",
            [] { return ShopOfferDataAsset::Make("r", "R", AnIcon(), "Gold", -3, ShopOfferEffectKind::FillEnergy); },
            {"priceAmount"}},
        OfferFaultCase{
            "noIdNameOrIcon",
            [] { return ShopOfferDataAsset::Make("", "", nullptr, "Gold", 3, ShopOfferEffectKind::FillEnergy); },
            {"id", "name", "icon"}},
        OfferFaultCase{"anUnknownResourceToAddAndNothingOfIt",
                       [] {
                           // The price is sound here, so both faults come from the effect: a
                           // resource that does not exist and an amount of zero. Both are
                           // reported, not just the first.
                           return ShopOfferDataAsset::Make("g", "G", AnIcon(), "Gems", 1,
                                                           ShopOfferEffectKind::AddResource, "Coins", 0);
                       },
                       {"effect.resource", "effect.amount"}},
        OfferFaultCase{"anUnknownItemType",
                       [] {
                           // Only the type is reported, not the level, since an unknown type has
                           // no number of levels to compare with.
                           return ShopOfferDataAsset::Make("s", "S", AnIcon(), "Gems", 5,
                                                           ShopOfferEffectKind::PlaceItem, "", 0,
                                                           MergeItemTypeId("ghost"), 0);
                       },
                       {"effect.itemType"}},
        OfferFaultCase{"aLevelTheTypeLacks",
                       [] {
                           // One past the end: with six levels the last is 5.
                           return ShopOfferDataAsset::Make("s", "S", AnIcon(), "Gems", 5,
                                                           ShopOfferEffectKind::PlaceItem, "", 0,
                                                           MergeItemTypeId("star"), 6);
                       },
                       {"effect.level"}},
        OfferFaultCase{"aLevelBelowZero",
                       [] {
                           // The lower bound: -1 is refused, while 0 is the first level.
                           return ShopOfferDataAsset::Make("s", "S", AnIcon(), "Gems", 5,
                                                           ShopOfferEffectKind::PlaceItem, "", 0,
                                                           MergeItemTypeId("star"), -1);
                       },
                       {"effect.level"}}),
    [](const ::testing::TestParamInfo<OfferFaultCase>& info) { return std::string(info.param.Name); });

}  // namespace
