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

template <class T>
T& OnlyOne(const GameScene& game) {
    const Engine::Scene& scene = game.world->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (T* found = scene.Root(i).GetComponentInChildren<T>(true)) {
            return *found;
        }
    }
    throw std::runtime_error("the game scene lacks a component the shop needs");
}

class Shop : public ::testing::Test {
public:
    Shop() : shop(OnlyOne<ShopManager>(game)) {
        purchases = shop.OfferPurchased().CodeListeners.Add([this](const std::string& id) { bought.push_back(id); });
    }
    ~Shop() override { shop.OfferPurchased().CodeListeners.Remove(purchases); }

    /// The shop's button, then the clip that brings the shop in.
    void OpenShop() {
        game.Tap(*game.ButtonFor(OnlyOne<SceneSwitcher>(game), "SwitchToShop"));
        game.Seconds(0.7f);
    }
    ShopOfferElement& Row(const std::string& id) {
        for (std::size_t i = 0; i < shop.Offers().size(); ++i) {
            if (shop.Offers()[i]->Id() == id) {
                return *shop.OfferRows().at(i).Get();
            }
        }
        throw std::runtime_error("no offer '" + id + "' on sale");
    }
    Engine::SceneObject& Tag(const std::string& id) { return Row(id).PriceButton()->Owner(); }
    void TapPrice(const std::string& id) { game.Tap(Tag(id)); }
    bool LooksAvailable(const std::string& id) {
        const Engine::Image* tag = Tag(id).GetComponent<Engine::Image>();
        return tag->Sprite() && tag->Sprite()->Path() == "ui/price_tag";
    }
    std::int32_t Held(PlayerResourceType type) const { return game.resources->GetResourceValue(type); }
    void Give(PlayerResourceType type, std::int32_t amount) { game.resources->SetResource(type, amount); }
    std::string Message() const { return shop.Message().value_or("(none)"); }
    std::string Panel() const { return shop.TextMessage()->Text(); }
    std::size_t Items() const { return game.registry->ActiveMergeItems().size(); }
    std::size_t ItemsOf(const std::string& type, int level) const {
        std::size_t count = 0;
        for (const auto& item : game.registry->ActiveMergeItems()) {
            count += item && item->TypeId().ItemId() == type && item->Level() == level;
        }
        return count;
    }
    void FillBoard() {
        const char* types[] = {"shell", "leaf", "gem", "flower", "star"};
        int n = 0;
        for (const BoardPosition& free : game.FreeTiles(game.grid->Tiles().size() - Items())) {
            game.Spawn(types[n % 5], n / 5 % 6, free);
            ++n;
        }
    }
    /// How far the tag strays from its place, and the row's largest scale, over these frames.
    struct Motion {
        float tagStray = 0.0f;
        float rowScale = 1.0f;
    };
    Motion Watch(const std::string& id, int frames) {
        Motion motion;
        const float rest = Tag(id).LocalPosition().x;
        for (int i = 0; i < frames; ++i) {
            game.Frame();
            motion.tagStray = std::max(motion.tagStray, std::fabs(Tag(id).LocalPosition().x - rest));
            motion.rowScale = std::max(motion.rowScale, Row(id).Owner().LocalScale().x);
        }
        return motion;
    }

    GameScene game;
    ShopManager& shop;
    std::vector<std::string> bought;
    Engine::ListenerId purchases = 0;
};

TEST_F(Shop, TheRowsShowTheOffersOfTheAssetsInTheirOrder) {
    ASSERT_EQ(shop.Offers().size(), 4u);
    const struct {
        const char* id;
        const char* name;
        const char* text;
        const char* amount;
        PlayerResourceType price;
    } rows[] = {
        {"energy_refill", "Energy Refill", "Fills your energy to the top", "20", PlayerResourceType::Gems},
        {"gold_pouch", "Gold Pouch", "250 gold for new orders", "10", PlayerResourceType::Gems},
        {"gem_handful", "Gem Handful", "30 gems to spend", "500", PlayerResourceType::Gold},
        {"lucky_star", "Lucky Star", "A level 4 star on your board", "25", PlayerResourceType::Gems},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].id);
        const ShopOfferElement& row = *shop.OfferRows()[i].Get();
        EXPECT_EQ(shop.Offers()[i]->Id(), rows[i].id);
        EXPECT_EQ(row.Owner().Name(), "Offer(" + std::to_string(i) + ")");
        EXPECT_EQ(row.TextName()->Text(), rows[i].name);
        EXPECT_EQ(row.TextDescription()->Text(), rows[i].text);
        EXPECT_EQ(row.TextPriceAmount()->Text(), rows[i].amount);
        EXPECT_EQ(row.ImagePriceIcon()->Sprite(), PlayerResourceDataAccessor::GetResourceSprite(rows[i].price));
        EXPECT_EQ(row.ImageIcon()->Sprite(), shop.Offers()[i]->Icon());
    }
    EXPECT_EQ(shop.OfferRows()[3].Get()->ImageIcon()->Sprite()->Path(), "items/star_3");
    EXPECT_FALSE(shop.Message());
    EXPECT_EQ(Panel(), "Treats for your board");
}

struct PurchaseCase {
    const char* name;
    const char* offer;
    std::function<void(Shop&)> setUp;
    PlayerResourceType price;
    std::int32_t priceLeft;
    std::function<void(Shop&)> expectEffect;
};

class ShopPurchase : public Shop, public ::testing::WithParamInterface<PurchaseCase> {};

struct PurchaseCases {
    static std::vector<PurchaseCase> All() {
        return {
            {"energyRefill", "energy_refill",
             [](Shop& s) {
                 s.Give(PlayerResourceType::Gems, 30);
                 s.game.energy->SpendEnergy(17);
             },
             PlayerResourceType::Gems, 10,
             [](Shop& s) {
                 EXPECT_EQ(s.game.energy->CurrentEnergy(), s.game.energy->EnergyMaximum());
                 EXPECT_EQ(s.Held(PlayerResourceType::Energy), s.game.energy->EnergyMaximum());
             }},
            {"goldPouch", "gold_pouch", [](Shop& s) { s.Give(PlayerResourceType::Gems, 30); }, PlayerResourceType::Gems,
             20, [](Shop& s) { EXPECT_EQ(s.Held(PlayerResourceType::Gold), 250); }},
            {"gemHandful", "gem_handful", [](Shop& s) { s.Give(PlayerResourceType::Gold, 620); },
             PlayerResourceType::Gold, 120, [](Shop& s) { EXPECT_EQ(s.Held(PlayerResourceType::Gems), 30); }},
            {"luckyStar", "lucky_star", [](Shop& s) { s.Give(PlayerResourceType::Gems, 30); }, PlayerResourceType::Gems,
             5,
             [](Shop& s) {
                 EXPECT_EQ(s.ItemsOf("star", 3), 1u);
                 EXPECT_EQ(s.game.BoardMismatch(), "");
             }},
        };
    }
};

void PrintTo(const PurchaseCase& c, std::ostream* out) { *out << c.name; }

TEST_P(ShopPurchase, ATapOnThePricePaysItAppliesTheEffectAndConfirms) {
    const PurchaseCase& c = GetParam();
    c.setUp(*this);
    game.Frame();
    OpenShop();
    ASSERT_TRUE(LooksAvailable(c.offer));
    const std::size_t itemsBefore = Items();
    TapPrice(c.offer);
    EXPECT_EQ(Held(c.price), c.priceLeft);
    c.expectEffect(*this);
    EXPECT_EQ(bought, std::vector<std::string>{c.offer});
    const std::string name = Row(c.offer).TextName()->Text();
    EXPECT_EQ(Message(), "Bought " + name);
    EXPECT_EQ(Panel(), "Bought " + name);
    if (std::string(c.offer) != "lucky_star") {
        EXPECT_EQ(Items(), itemsBefore);
    }
    // The row's short confirmation, which ends at rest; the tag stays where it is.
    const Motion motion = Watch(c.offer, 30);
    EXPECT_GT(motion.rowScale, 1.0f);
    EXPECT_EQ(motion.tagStray, 0.0f);
    EXPECT_FLOAT_EQ(Row(c.offer).Owner().LocalScale().x, 1.0f);
    // The HUD counts down to what is left.
    game.Seconds(2.0f);
    EXPECT_EQ(game.HudText(c.price), std::to_string(c.priceLeft));
}

INSTANTIATE_TEST_SUITE_P(EachKind, ShopPurchase, ::testing::ValuesIn(PurchaseCases::All()),
                         [](const ::testing::TestParamInfo<PurchaseCase>& info) {
                             return std::string(info.param.name);
                         });

struct RefusalCase {
    const char* name;
    const char* offer;
    std::function<void(Shop&)> setUp;
    const char* message;
};

class ShopRefusal : public Shop, public ::testing::WithParamInterface<RefusalCase> {};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

TEST_P(ShopRefusal, SpendsNothingShakesTheTagAndSaysWhy) {
    const RefusalCase& c = GetParam();
    c.setUp(*this);
    game.Frame();
    OpenShop();
    EXPECT_FALSE(LooksAvailable(c.offer));
    const std::array<std::int32_t, 4> before = {Held(PlayerResourceType::XP), Held(PlayerResourceType::Gold),
                                                Held(PlayerResourceType::Gems), Held(PlayerResourceType::Energy)};
    const std::int32_t energy = game.energy->CurrentEnergy();
    const std::size_t items = Items();
    TapPrice(c.offer);
    EXPECT_EQ((std::array<std::int32_t, 4>{Held(PlayerResourceType::XP), Held(PlayerResourceType::Gold),
                                           Held(PlayerResourceType::Gems), Held(PlayerResourceType::Energy)}),
              before);
    EXPECT_EQ(game.energy->CurrentEnergy(), energy);
    EXPECT_EQ(Items(), items);
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Panel(), c.message);
    const float rest = 320.0f;
    const Motion motion = Watch(c.offer, 30);
    EXPECT_GT(motion.tagStray, 5.0f) << "the tag does not shake";
    EXPECT_FLOAT_EQ(Tag(c.offer).LocalPosition().x, rest);
    EXPECT_FALSE(LooksAvailable(c.offer));
}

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
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(Shop, EachTagLooksGreyedWhileItsOfferCannotBeBoughtAndFollowsTheGame) {
    OpenShop();
    auto looks = [&] {
        return std::vector<bool>{LooksAvailable("energy_refill"), LooksAvailable("gold_pouch"),
                                 LooksAvailable("gem_handful"), LooksAvailable("lucky_star")};
    };
    // A new player has nothing to spend, and full energy.
    EXPECT_EQ(looks(), (std::vector<bool>{false, false, false, false}));
    const Engine::Image* currency = Row("gold_pouch").ImagePriceIcon();
    EXPECT_LT(currency->Tint().r, 1.0f);

    Give(PlayerResourceType::Gems, 10);
    game.Frame();
    EXPECT_EQ(looks(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(currency->Tint().r, 1.0f);

    Give(PlayerResourceType::Gems, 25);
    game.energy->SpendEnergy(1);
    game.Frame();
    EXPECT_EQ(looks(), (std::vector<bool>{true, true, false, true}));

    // Buying the refill takes 20 of the 25 gems: only the pouch is left in reach.
    TapPrice("energy_refill");
    EXPECT_EQ(looks(), (std::vector<bool>{false, false, false, false}));

    Give(PlayerResourceType::Gems, 100);
    Give(PlayerResourceType::Gold, 500);
    FillBoard();
    game.Frame();
    EXPECT_EQ(looks(), (std::vector<bool>{false, true, true, false}));
    for (const auto& offer : shop.Offers()) {
        EXPECT_EQ(shop.CanBuy(*offer), LooksAvailable(offer->Id())) << offer->Id();
    }
}

TEST_F(Shop, ABuyDuringTheShakeLeavesTheRowAtRestAndTwoBuysPayTwice) {
    OpenShop();
    TapPrice("gold_pouch");
    game.Frame();
    game.Frame();
    ASSERT_NE(Tag("gold_pouch").LocalPosition().x, 320.0f) << "the shake has begun";
    Give(PlayerResourceType::Gems, 20);
    TapPrice("gold_pouch");
    TapPrice("gold_pouch");
    EXPECT_EQ(Held(PlayerResourceType::Gems), 0);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 500);
    EXPECT_EQ(bought, (std::vector<std::string>{"gold_pouch", "gold_pouch"}));
    game.Seconds(1.0f);
    EXPECT_FLOAT_EQ(Tag("gold_pouch").LocalPosition().x, 320.0f);
    EXPECT_FLOAT_EQ(Row("gold_pouch").Owner().LocalScale().x, 1.0f);
    // A third tap finds no gems left.
    TapPrice("gold_pouch");
    EXPECT_EQ(Message(), "Not enough gems");
    EXPECT_EQ(Held(PlayerResourceType::Gold), 500);
}

TEST_F(Shop, TheBoughtStarIsAnOrdinaryUnlockedItemThatMergesOn) {
    Give(PlayerResourceType::Gems, 50);
    OpenShop();
    TapPrice("lucky_star");
    TapPrice("lucky_star");
    ASSERT_EQ(ItemsOf("star", 3), 2u);
    std::vector<BoardPosition> stars;
    for (const auto& item : game.registry->ActiveMergeItems()) {
        if (item->TypeId().ItemId() == "star" && item->Level() == 3) {
            EXPECT_FALSE(item->IsLocked());
            stars.push_back(item->BoardPosition());
        }
    }
    game.Tap(*game.ButtonFor(OnlyOne<SceneSwitcher>(game), "SwitchToBoard"));
    game.Seconds(0.7f);
    game.Drag(stars[0], stars[1]);
    EXPECT_EQ(ItemsOf("star", 3), 0u);
    EXPECT_EQ(ItemsOf("star", 4), 1u);
    EXPECT_EQ(game.BoardMismatch(), "");
}

// ---- the offers' own checks ----

struct OfferFaultCase {
    const char* name;
    std::function<std::shared_ptr<ShopOfferDataAsset>()> make;
    std::vector<std::string> fields;  ///< the fields at fault, in order
};

void PrintTo(const OfferFaultCase& c, std::ostream* out) { *out << c.name; }

class ShopOfferFaults : public ::testing::TestWithParam<OfferFaultCase> {};

std::shared_ptr<Engine::Sprite> AnIcon() { return std::make_shared<Engine::Sprite>(); }

TEST_P(ShopOfferFaults, NameEveryFieldAtFault) {
    const OfferFaultCase& c = GetParam();
    const ShopOfferDataAsset::LevelsOfType levels = [](const std::string& type) -> std::optional<std::int32_t> {
        if (type == "star") {
            return 6;
        }
        return std::nullopt;
    };
    std::vector<std::string> fields;
    for (const auto& fault : c.make()->Faults(levels)) {
        fields.push_back(fault.field);
        EXPECT_FALSE(fault.what.empty());
    }
    EXPECT_EQ(fields, c.fields);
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
                           return ShopOfferDataAsset::Make("g", "G", AnIcon(), "Gems", 1,
                                                           ShopOfferEffectKind::AddResource, "Coins", 0);
                       },
                       {"effect.resource", "effect.amount"}},
        OfferFaultCase{"anUnknownItemType",
                       [] {
                           return ShopOfferDataAsset::Make("s", "S", AnIcon(), "Gems", 5,
                                                           ShopOfferEffectKind::PlaceItem, "", 0,
                                                           MergeItemTypeId("ghost"), 0);
                       },
                       {"effect.itemType"}},
        OfferFaultCase{"aLevelTheTypeLacks",
                       [] {
                           return ShopOfferDataAsset::Make("s", "S", AnIcon(), "Gems", 5,
                                                           ShopOfferEffectKind::PlaceItem, "", 0,
                                                           MergeItemTypeId("star"), 6);
                       },
                       {"effect.level"}},
        OfferFaultCase{"aLevelBelowZero",
                       [] {
                           return ShopOfferDataAsset::Make("s", "S", AnIcon(), "Gems", 5,
                                                           ShopOfferEffectKind::PlaceItem, "", 0,
                                                           MergeItemTypeId("star"), -1);
                       },
                       {"effect.level"}}),
    [](const ::testing::TestParamInfo<OfferFaultCase>& info) { return std::string(info.param.name); });

}  // namespace
