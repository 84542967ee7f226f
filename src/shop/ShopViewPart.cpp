/*
 * Connects the shop to the game's shared tools through one GamePart: sections for the state dump,
 * a content check, and a hook that makes the shops show their offers again. A dump section looks
 * up its component in the scene, writes its value to out and returns true; without the component
 * it returns false and leaves out alone. The content check goes through the out-of-energy panels,
 * the offer assets and the shops in turn, adding to one list of faults. Nothing is remembered
 * between calls.
 */
#include "shop/ShopViewPart.h"

#include <limits>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/ui/AnimationPlayer.h"
#include "merge/BoardPart.h"
#include "data/MergeItemVariantDataAsset.h"
#include "resources/ResourcesPart.h"
#include "shop/OutOfEnergyPanel.h"
#include "shop/SceneSwitcher.h"
#include "shop/ShopManager.h"

namespace {

using Json = nlohmann::json;

bool ViewSection(const Engine::Scene& scene, Json& out) {
    const SceneSwitcher* switcher = GameParts::FindInScene<SceneSwitcher>(scene);
    if (!switcher) {
        return false;
    }
    // The switcher keeps no state: the view is where the clip played last took it.
    const Engine::AnimationPlayer* player = switcher->AnimationComponentSwitch();
    // With no player, or no clip played yet, the view counts as the board. Testing the current
    // clip for null also keeps two unset clips from comparing equal and reading as the shop.
    const bool shop = player && player->CurrentClip() && player->CurrentClip() == switcher->AnimationClipToShop();
    out = Json(shop ? "shop" : "board");
    return true;
}

/// The position of the button bound to the scene switcher's operation (null without one).
DumpSection SwitchButtonSection(const char* key, const char* operation) {
    // The lambda keeps the operation's pointer and not a copy of its text, so callers have to pass
    // a string that outlives the section, such as a literal.
    return {key, [operation](const Engine::Scene& scene, Json& out) {
                const SceneSwitcher* switcher = GameParts::FindInScene<SceneSwitcher>(scene);
                if (!switcher) {
                    return false;
                }
                out = GameParts::ButtonPosition(scene, switcher, operation);
                return true;
            }};
}

/// {"offers": [{"id", "pricePos", "enabled", "price": {RESOURCE: AMOUNT}}], "message"}: the offers
/// on sale in row order, whether each can be bought now, and the panel's last text (null before
/// the first).
bool ShopSection(const Engine::Scene& scene, Json& out) {
    const ShopManager* shop = GameParts::FindInScene<ShopManager>(scene);
    if (!shop) {
        return false;
    }
    Json offers = Json::array();
    const auto& rows = shop->OfferRows();
    // Offers and rows are paired by index. An offer past the last row is still listed, with a null
    // row given to the position lookup, so the dump shows what is on sale even where no row shows
    // it.
    for (std::size_t i = 0; i < shop->Offers().size(); ++i) {
        const ShopOfferDataAsset& offer = *shop->Offers()[i];
        const ShopOfferElement* row = i < rows.size() ? rows[i].Get() : nullptr;
        offers.push_back(Json{{"id", offer.Id()},
                              {"pricePos", GameParts::ButtonPosition(scene, row, "OnPricePressed")},
                              {"enabled", shop->CanBuy(offer)},
                              {"price", Json{{offer.PriceResource(), offer.PriceAmount()}}}});
    }
    out = Json{{"offers", std::move(offers)}, {"message", shop->Message() ? Json(*shop->Message()) : Json()}};
    return true;
}

// ---- the content ----

void CheckOfferAssets(const ContentView& content, std::vector<ContentFault>& faults) {
    const ContentItemTypes types = ItemTypesOf(content);
    // Answers in three ways: a loaded type gives its real level count, a type that is declared but
    // not loaded gives a count too large to fail, and an unknown type gives none, which Faults
    // reports. It refers to the local types, so it must not be kept beyond this function.
    const ShopOfferDataAsset::LevelsOfType levelsOfType =
        [&types](const std::string& id) -> std::optional<std::int32_t> {
        if (const auto type = types.Loaded.find(id); type != types.Loaded.end()) {
            return type->second->TotalLevels();
        }
        // A type whose own file is faulty is reported there; its levels are not known.
        if (types.Declared.count(id)) {
            // With this count the levels 0 to 2147483646 pass, so one broken item file does not
            // also bring a fault on each offer that places the item. A negative level is still
            // reported.
            return std::numeric_limits<std::int32_t>::max();
        }
        return std::nullopt;
    };
    std::map<std::string, std::string> ids;
    for (const auto& [file, offer] : content.AssetsOf<ShopOfferDataAsset>()) {
        for (ShopOfferDataAsset::Fault& fault : offer->Faults(levelsOfType)) {
            faults.push_back({file, fault.Field, std::move(fault.What)});
        }
        // Faults has already reported a price whose resource is unknown, so this looks only at
        // known resources that lack an icon.
        if (const auto price = ResourceNamed(offer->PriceResource()); price && !ResourceHasIcon(*price)) {
            faults.push_back({file, "priceResource",
                              "'" + offer->PriceResource() + "' is not a resource " + ResourceAssetFile() +
                                  " lists with an icon, so the price tag cannot show it"});
        }
        // Faults has reported the empty id already; going on would also call a second offer
        // without an id a duplicate of the first.
        if (offer->Id().empty()) {
            continue;
        }
        // The first file to use an id keeps it, as emplace does not overwrite. If files A, B and C
        // share one id, B and C are each reported as clashing with A.
        if (const auto [taken, added] = ids.emplace(offer->Id(), file); !added) {
            faults.push_back({file, "id", "the id '" + offer->Id() + "' is taken by " + taken->second + " already"});
        }
    }
}

void CheckShops(const ContentView& content, std::vector<ContentFault>& faults) {
    auto add = [&](std::optional<ContentFault> fault) {
        if (fault) {
            faults.push_back(std::move(*fault));
        }
    };
    // Checks each shop in three steps: its list of offers, the texts its rows would show, and the
    // messages its panel may give.
    for (const auto& [file, shop] : content.ComponentsOf<ShopManager>(true, true)) {
        const auto& offers = shop->AuthoredOffers();
        std::vector<const ShopOfferElement*> rows;
        // Unset elements are dropped, so the indexes below count only the rows that exist: with
        // the second of three elements unset, the third becomes row 1.
        for (const auto& element : shop->OfferElements()) {
            if (element) {
                rows.push_back(element.Get());
            }
        }
        // The index in the message is the place in the authored list, so an empty entry can be
        // found there. The later loop skips these entries.
        for (std::size_t i = 0; i < offers.size(); ++i) {
            if (!offers[i]) {
                faults.push_back({file, ContentView::Where(*shop, "ShopManager", "offers[" + std::to_string(i) + "]"),
                                  "names no offer"});
            }
        }
        // Spare rows are fine, only spare offers are a fault: 5 offers for 4 rows are reported, 4
        // offers for 5 rows are not.
        if (offers.size() > rows.size()) {
            faults.push_back({file, ContentView::Where(*shop, "ShopManager", "offers"),
                              std::to_string(offers.size()) + " offers for " + std::to_string(rows.size()) +
                                  " rows (offerElements): the offers past the last row would not be shown"});
        }
        // The texts each row shows, and what the panel may say.
        std::set<std::string> said = {ShopManager::EnergyFullText, ShopManager::BoardFullText,
                                      ShopManager::UnavailableText};
        for (std::size_t i = 0; i < offers.size(); ++i) {
            const ShopOfferDataAsset* offer = offers[i].get();
            if (!offer) {
                continue;
            }
            // Messages are gathered before the row test below, so an offer without a row still has
            // its messages checked. The set keeps equal texts once, as when two offers are priced
            // in the same resource.
            said.insert(ShopManager::BoughtText(*offer));
            if (const auto price = ResourceNamed(offer->PriceResource())) {
                said.insert(ShopManager::NotEnoughText(*price));
            }
            if (i >= rows.size()) {
                continue;
            }
            // A row text that fails is reported against the offer's file, where the text is
            // written, while the field names the label and the scene that show it.
            const std::string assetFile = offer->File();
            const std::string& sceneFile = file;
            auto shownBy = [&](const Engine::TextLabel& label, const char* field) {
                return std::string(field) + " (shown by '" + label.Owner().Path() + "' in " + sceneFile + ")";
            };
            if (const Engine::TextLabel* label = rows[i]->TextName()) {
                add(content.TextFault(assetFile, *label, shownBy(*label, "name"), offer->Name()));
            }
            if (const Engine::TextLabel* label = rows[i]->TextDescription()) {
                add(content.TextFault(assetFile, *label, shownBy(*label, "text"), offer->Text()));
            }
            if (const Engine::TextLabel* label = rows[i]->TextPriceAmount()) {
                add(content.TextFault(assetFile, *label, shownBy(*label, "priceAmount"),
                                      std::to_string(offer->PriceAmount())));
            }
        }
        // The message label has to hold each gathered text in turn, so these faults go to the
        // scene's file and not to an offer's.
        if (const Engine::TextLabel* label = shop->TextMessage()) {
            for (const std::string& text : said) {
                add(content.TextFault(file, *label,
                                      ContentView::Where(*label, "TextLabel", "text") + " (the shop's message)", text));
            }
        }
    }
}

/// The out-of-energy panel: shown, and where its buttons are (null for one that is not offered).
bool OutOfEnergySection(const Engine::Scene& scene, Json& out) {
    const OutOfEnergyPanel* panel = GameParts::FindInScene<OutOfEnergyPanel>(scene, true);
    if (!panel) {
        return false;
    }
    // Looks at the button's own shown flag and not at the panel's, so a position can be present
    // while "shown" is false.
    auto at = [](const Engine::Button* button) {
        return button && button->Owner().IsShownSelf() ? GameParts::PositionOf(button->Owner()) : Json();
    };
    out = Json{{"shown", panel->IsShown()},
               {"videoPos", at(panel->VideoButton())},
               {"shopPos", at(panel->RefillButton())},
               {"closePos", at(panel->CloseButton())}};
    return true;
}

/// What the out-of-energy panel says must fit where it says it.
void CheckOutOfEnergyPanels(const ContentView& content, std::vector<ContentFault>& faults) {
    for (const auto& [file, panel] : content.ComponentsOf<OutOfEnergyPanel>(true, false)) {
        const std::string sceneFile = file;
        auto add = [&](std::optional<ContentFault> fault) {
            if (fault) {
                faults.push_back(std::move(*fault));
            }
        };
        if (const Engine::TextLabel* label = panel->WaitLabel()) {
            // The wait changes as it counts down, so a sample with four digits stands in for it,
            // after the same prefix the panel uses.
            add(content.TextFault(sceneFile, *label, ContentView::Where(*label, "TextLabel", "text") + " (the wait)",
                                  std::string(OutOfEnergyPanel::WaitPrefix) + "59:59"));
        }
        if (const Engine::TextLabel* label = panel->MessageLabel()) {
            // Both refusals are tried because the resource's name changes the text's width. A
            // further resource for the refill has to be added to this list.
            for (const PlayerResourceType resource : {PlayerResourceType::Gold, PlayerResourceType::Gems}) {
                add(content.TextFault(sceneFile, *label,
                                      ContentView::Where(*label, "TextLabel", "text") + " (the refill's refusal)",
                                      ShopManager::NotEnoughText(resource)));
            }
        }
    }
}

std::vector<ContentFault> CheckContent(const ContentView& content) {
    std::vector<ContentFault> faults;
    // The order of these calls is the order of the faults in the result; the checks do not depend
    // on each other.
    CheckOutOfEnergyPanels(content, faults);
    CheckOfferAssets(content, faults);
    CheckShops(content, faults);
    return faults;
}

}  // namespace

GamePart ShopViewPart() {
    return GamePart{
        .Name = "shop view",
        .Dump = {{"view", &ViewSection},
                 SwitchButtonSection("shopPos", "SwitchToShop"),
                 SwitchButtonSection("boardPos", "SwitchToBoard"),
                 {"shop", &ShopSection},
                 {"outOfEnergy", &OutOfEnergySection}},
        .CheckContent = &CheckContent,
        .ShowContent =
            [](Engine::Scene& scene) {
                // Goes through the shops found in the scene and not just the first, unlike the
                // dump's "shop" section, which reports a single one.
                for (ShopManager* shop : GameParts::AllInScene<ShopManager>(scene)) {
                    shop->ShowOffersAgain();
                }
            },
    };
}
