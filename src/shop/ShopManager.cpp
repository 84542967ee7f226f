/*
 * Turns the authored offers into rows the player can buy from, and carries out each purchase.
 * ReadOffers filters the list and pairs offersOnSale with rows index for index, a pairing that
 * Refresh relies on. A tap on a price reaches Buy, which asks WhyNot first, then takes the price,
 * applies the effect and reports the outcome; Refresh asks the same WhyNot to grey the price tags,
 * so looks and purchases follow one rule. LookInputs condenses what the tags depend on into a
 * small array, and OnEveryFrame compares it with the last one to skip needless checks.
 */
#include "shop/ShopManager.h"

#include <set>

#include "board/GridManager.h"
#include "board/GridTile.h"
#include "chests/EnergyManager.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "resources/PlayerResourcesController.h"
#include "resources/ResourcesPart.h"
#include "sound/GameSounds.h"

// The offer lists, the message label and the event may be left unset in the scene. The four
// components marked as required are still tested for null in WhyNot, so a shop without one refuses
// the offers that need it.
void ShopManager::Describe(Engine::ClassBuilder<ShopManager>& c) {
    c.Field("offers", &ShopManager::offers)
        .Field("offerElements", &ShopManager::offerElements)
        .Field("playerResourcesController", &ShopManager::playerResourcesController)
        .Required()
        .Field("energyManager", &ShopManager::energyManager)
        .Required()
        .Field("itemSpawner", &ShopManager::itemSpawner)
        .Required()
        .Field("gridManager", &ShopManager::gridManager)
        .Required()
        .Field("textMessage", &ShopManager::textMessage)
        .Field("offerPurchasedEvent", &ShopManager::offerPurchasedEvent);
}

std::string ShopManager::NotEnoughText(PlayerResourceType resource) {
    switch (resource) {
        case PlayerResourceType::XP: return "Not enough XP";
        case PlayerResourceType::Gold: return "Not enough gold";
        case PlayerResourceType::Gems: return "Not enough gems";
        case PlayerResourceType::Energy: return "Not enough energy";
    }
    // Reached only by a value that has no case above; the text then uses the resource's general
    // name.
    return "Not enough " + PlayerResourceTypeName(resource);
}

std::string ShopManager::BoughtText(const ShopOfferDataAsset& offer) { return "Bought " + offer.Name(); }

std::string ShopManager::Where() const { return "ShopManager on '" + Owner().Path() + "'"; }

void ShopManager::OnCreated() {
    ReadOffers();
    Refresh();
}

void ShopManager::ShowOffersAgain() {
    ReadOffers();
    Refresh();
}

void ShopManager::OnEveryFrame() {
    // The looks follow the game, which rarely changes between two frames: only a change is worth
    // the checks of every offer.
    if (!refreshed || LookInputs() != refreshedFor) {
        Refresh();
    }
}

// Slots 0 to 3 hold the totals of XP, Gold, Gems and Energy, 4 and 5 the energy counter and its
// maximum, 6 whether the board is full. A missing component leaves its slots at zero. Anything new
// that WhyNot comes to depend on needs a slot here, or the tags would keep their old look when it
// changes.
std::array<std::uint64_t, 7> ShopManager::LookInputs() const {
    std::array<std::uint64_t, 7> inputs{};
    if (const PlayerResourcesController* resources = playerResourcesController.Get()) {
        std::size_t i = 0;
        for (const PlayerResourceType type :
             {PlayerResourceType::XP, PlayerResourceType::Gold, PlayerResourceType::Gems, PlayerResourceType::Energy}) {
            // Going through the unsigned 32-bit type keeps a negative total from being
            // sign-extended: -1 is stored as 4294967295. Only equality matters, so distinct totals
            // stay distinct.
            inputs[i++] = static_cast<std::uint32_t>(resources->GetResourceValue(type));
        }
    }
    if (const EnergyManager* energy = energyManager.Get(); energy && energy->Energy()) {
        inputs[4] = static_cast<std::uint32_t>(energy->CurrentEnergy());
        inputs[5] = static_cast<std::uint32_t>(energy->EnergyMaximum());
    }
    // The board is asked whether it is full only when the occupancy count has moved since the last
    // look. occupancySeen starts at the largest value, so the first call asks as well. Both cached
    // members are mutable because this method is const.
    if (GridTile::OccupancyChanges() != occupancySeen) {
        occupancySeen = GridTile::OccupancyChanges();
        const GridManager* grid = gridManager.Get();
        boardFull = grid && grid->IsBoardFull();
    }
    inputs[6] = boardFull ? 1 : 0;
    return inputs;
}

void ShopManager::ReadOffers() {
    offersOnSale.clear();
    rows.clear();
    // Lets an offer check its item type against the catalogue: the answer is the type's number of
    // levels, or nothing when the type is unknown.
    const ShopOfferDataAsset::LevelsOfType levelsOfType = [](const std::string& type) -> std::optional<std::int32_t> {
        const MergeItemVariantDataAsset* asset = MergeItemDataAccessor::FindMergeItemData(MergeItemTypeId(type));
        return asset ? std::optional<std::int32_t>(asset->TotalLevels()) : std::nullopt;
    };
    std::set<std::string> ids;
    for (std::size_t i = 0; i < offers.size(); ++i) {
        const std::shared_ptr<ShopOfferDataAsset>& offer = offers[i];
        if (!offer) {
            Engine::Log::Error(Where() + ": offers[" + std::to_string(i) + "] names no offer; it is left out");
            continue;
        }
        std::vector<ShopOfferDataAsset::Fault> faults = offer->Faults(levelsOfType);
        // Only accepted offers enter ids, so an offer that was left out does not block a later one
        // with the same id. An empty id is not compared here.
        if (!offer->Id().empty() && ids.count(offer->Id())) {
            faults.push_back({"id", "the id '" + offer->Id() + "' is taken by an offer listed before it"});
        }
        if (!faults.empty()) {
            std::string what;
            for (const auto& fault : faults) {
                what += (what.empty() ? "" : "; ") + fault.Field + ": " + fault.What;
            }
            // One line per offer, naming its file and the entry of the list that sells it.
            Engine::Log::Error("shop offer '" + offer->File() + "' (offers[" + std::to_string(i) + "] of " + Where() +
                               "): " + what + "; the offer is left out");
            continue;
        }
        ids.insert(offer->Id());
        offersOnSale.push_back(offer);
    }

    std::vector<ShopOfferElement*> elements;
    for (const Engine::Ref<ShopOfferElement>& element : offerElements) {
        if (element) {
            elements.push_back(element.Get());
        }
    }
    // With 5 offers and 3 rows, the log names the offer at index 3 and the list is cut to 3. The
    // cut also keeps Offers() and OfferRows() the same length. Dead row references were dropped
    // above and do not count as rows.
    if (offersOnSale.size() > elements.size()) {
        Engine::Log::Error(Where() + ": " + std::to_string(offersOnSale.size()) + " offers for " +
                           std::to_string(elements.size()) + " rows; the offers from '" +
                           offersOnSale[elements.size()]->Id() + "' on are not shown");
        offersOnSale.resize(elements.size());
    }
    // The offers fill the live rows from the top without gaps, so an offer that was left out moves
    // the later ones up. Rows beyond the last offer are hidden and never enter rows.
    for (std::size_t k = 0; k < elements.size(); ++k) {
        if (k < offersOnSale.size()) {
            elements[k]->Display(offersOnSale[k]);
            rows.emplace_back(elements[k]);
        } else {
            elements[k]->Hide();
        }
    }
    // The offers can be read again while the shop lives. The old listeners go first, since a row
    // with two of them would buy twice on one tap.
    subscriptions.clear();
    for (const Engine::Ref<ShopOfferElement>& reference : rows) {
        if (ShopOfferElement* row = reference.Get()) {
            subscriptions.push_back(row->pricePressedAction.Subscribe([this](ShopOfferElement* pressed) {
                if (pressed) {
                    Buy(*pressed);
                }
            }));
        }
    }
}

// ---- buying ----

std::int32_t ShopManager::Held(PlayerResourceType resource) const {
    // Energy is read from the energy manager's counter, the same one Spend and Pay use, and other
    // resources from the controller. A missing source counts as holding 0.
    if (resource == PlayerResourceType::Energy) {
        const EnergyManager* energy = energyManager.Get();
        return energy && energy->Energy() ? energy->CurrentEnergy() : 0;
    }
    const PlayerResourcesController* resources = playerResourcesController.Get();
    return resources ? resources->GetResourceValue(resource) : 0;
}

// Tests run from what makes a sale impossible, through what the effect needs, to the price. A
// player with full energy and no gems is therefore told that the energy is full, not that gems are
// missing. A result of None also means that the price and effect resources have names that resolve
// and that the components they use are set; Buy, Spend, Pay and Apply dereference them on that
// ground.
ShopManager::Refusal ShopManager::WhyNot(const ShopOfferDataAsset& offer) const {
    const std::optional<PlayerResourceType> price = ResourceNamed(offer.PriceResource());
    if (!price || !playerResourcesController) {
        return Refusal::Unavailable;
    }
    const EnergyManager* energy = energyManager.Get();
    const bool hasEnergy = energy && energy->Energy();
    if (*price == PlayerResourceType::Energy && !hasEnergy) {
        return Refusal::Unavailable;
    }
    // What the effect needs first: with the energy full or the board full the price is beside the
    // point.
    const ShopOfferEffect& effect = offer.Effect();
    switch (effect.Kind()) {
        case ShopOfferEffectKind::FillEnergy:
            if (!hasEnergy) {
                return Refusal::Unavailable;
            }
            if (energy->CurrentEnergy() >= energy->EnergyMaximum()) {
                return Refusal::EnergyFull;
            }
            break;
        case ShopOfferEffectKind::AddResource: {
            const std::optional<PlayerResourceType> added = ResourceNamed(effect.Resource());
            if (!added) {
                return Refusal::Unavailable;
            }
            // Energy is paid through its counter, which holds no more than its maximum.
            if (*added == PlayerResourceType::Energy) {
                if (!hasEnergy) {
                    return Refusal::Unavailable;
                }
                if (energy->CurrentEnergy() >= energy->EnergyMaximum()) {
                    return Refusal::EnergyFull;
                }
            }
            break;
        }
        case ShopOfferEffectKind::PlaceItem: {
            const ItemSpawner* spawner = itemSpawner.Get();
            const GridManager* grid = gridManager.Get();
            if (!spawner || !grid || !spawner->CheckSpawnable(effect.ItemType(), effect.Level()).empty()) {
                return Refusal::Unavailable;
            }
            if (grid->IsBoardFull()) {
                return Refusal::BoardFull;
            }
            break;
        }
    }
    // Holding exactly the price is enough: 50 held against a price of 50 passes.
    if (Held(*price) < offer.PriceAmount()) {
        return Refusal::NotEnough;
    }
    return Refusal::None;
}

// Expects WhyNot to have returned None for the offer, as neither the components nor the amount
// held are checked here. Pay is its counterpart and gives the same amount back when an effect
// fails.
void ShopManager::Spend(PlayerResourceType resource, std::int32_t amount) {
    if (resource == PlayerResourceType::Energy) {
        energyManager->SpendEnergy(amount);  // the counter, which the Energy resource mirrors
    } else {
        playerResourcesController->IncrementResource(resource, -amount);
    }
}

void ShopManager::Pay(PlayerResourceType resource, std::int32_t amount) {
    if (resource == PlayerResourceType::Energy) {
        energyManager->PayEnergy(amount);
    } else {
        playerResourcesController->IncrementResource(resource, amount);
    }
}

bool ShopManager::Apply(const ShopOfferDataAsset& offer) {
    const ShopOfferEffect& effect = offer.Effect();
    switch (effect.Kind()) {
        case ShopOfferEffectKind::FillEnergy:
            // The missing amount is worked out after Buy has taken the price: at 30 of 100 it pays
            // 70.
            energyManager->PayEnergy(energyManager->EnergyMaximum() - energyManager->CurrentEnergy());
            return true;
        case ShopOfferEffectKind::AddResource: Pay(*ResourceNamed(effect.Resource()), effect.Amount()); return true;
        case ShopOfferEffectKind::PlaceItem: {
            // Placed at once: the board is out of sight while the shop shows.
            MergeItem* item = nullptr;
            return itemSpawner->TrySpawnMergeItemToRandomPosition(item, effect.ItemType(), effect.Level(),
                                                                  Engine::Vector3{}, true) &&
                   item;
        }
    }
    return false;
}

std::string ShopManager::RefusalText(const ShopOfferDataAsset& offer, Refusal refusal) const {
    switch (refusal) {
        case Refusal::None: return BoughtText(offer);
        // NotEnough is returned only after WhyNot has resolved the price resource, so the optional
        // holds a value here.
        case Refusal::NotEnough: return NotEnoughText(*ResourceNamed(offer.PriceResource()));
        case Refusal::EnergyFull: return EnergyFullText;
        case Refusal::BoardFull: return BoardFullText;
        case Refusal::Unavailable: break;
    }
    return UnavailableText;
}

bool ShopManager::Buy(ShopOfferElement& row) {
    // The local shared pointer keeps the offer alive to the end of the purchase, even if a
    // listener of the purchase event makes the rows show other offers.
    const std::shared_ptr<const ShopOfferDataAsset> offer = row.Offer();
    if (!offer) {
        return false;
    }
    // Nothing has been spent at this point, so a refusal needs no refund. Only Unavailable is
    // logged, as it points to the shop's setup; the other refusals are ordinary play.
    if (const Refusal refusal = WhyNot(*offer); refusal != Refusal::None) {
        if (refusal == Refusal::Unavailable) {
            Engine::Log::Warning(Where() + ": the offer '" + offer->Id() +
                                 "' cannot be sold: the shop lacks what its price or effect needs (its fields "
                                 "playerResourcesController, energyManager, itemSpawner and gridManager, or an item "
                                 "the item template can make)");
        }
        row.PlayRefused();
        ShowMessage(RefusalText(*offer, refusal));
        return false;
    }
    // The price is taken before the effect is applied, and the branch below returns it if the
    // effect fails. Changing this order means changing the refund too.
    const PlayerResourceType price = *ResourceNamed(offer->PriceResource());
    Spend(price, offer->PriceAmount());
    if (!Apply(*offer)) {
        // Checked just before, so the spawner has said why in the log; the price goes back.
        Pay(price, offer->PriceAmount());
        row.PlayRefused();
        ShowMessage(RefusalText(*offer, Refusal::Unavailable));
        Refresh();
        return false;
    }
    row.PlayBought();
    Engine::Audio::Play(GameSounds::Purchase);
    ShowMessage(BoughtText(*offer));
    // Listeners run before the final Refresh, so whatever they change in the totals, the energy or
    // the board already shows in the tags when Buy returns.
    offerPurchasedEvent.Invoke(offer->Id());
    Refresh();
    return true;
}

void ShopManager::ShowMessage(std::string text) {
    // The label gets its text before the string is moved into message; the other way round it
    // would receive a moved-from string. The message is stored even without a label, since other
    // panels read it through Message().
    if (Engine::TextLabel* label = textMessage.Get()) {
        label->SetText(text);
    }
    message = std::move(text);
}

void ShopManager::Refresh() {
    // The inputs are recorded along with the repaint, so the next frame finds them equal and does
    // no second pass. Without this, each purchase would be followed by another check of every row.
    refreshedFor = LookInputs();
    refreshed = true;
    for (std::size_t i = 0; i < rows.size() && i < offersOnSale.size(); ++i) {
        if (ShopOfferElement* row = rows[i].Get()) {
            row->SetAvailable(CanBuy(*offersOnSale[i]));
        }
    }
}
