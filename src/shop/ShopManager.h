#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/PlayerResourceType.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/TextLabel.h"
#include "shop/ShopOfferDataAsset.h"
#include "shop/ShopOfferElement.h"

class EnergyManager;
class GridManager;
class ItemSpawner;
class PlayerResourcesController;

/// The shop: sells the offers of its scene-set list, one per row, in the list's order.
///
/// When created it checks each offer against the resources and the item catalogue; an offer that
/// cannot be sold (see ShopOfferDataAsset::Faults) is left out with one error in the log naming
/// its file and what is wrong, and the rows fill with the rest; rows left over are hidden.
///
/// A tap on an offer's price buys it at once: the price is taken through the resources controller
/// (the energy manager for an energy price), the effect is applied, the row plays its short
/// confirmation, the panel says "Bought NAME" and offerPurchasedEvent is raised with the offer's
/// id. An offer that cannot be bought now spends nothing: its price tag shakes and the panel says
/// why (not enough of the price resource, energy already full, the board full). Each row's price
/// tag looks greyed while its offer cannot be bought, refreshed in every frame that runs, as
/// resources, energy and the board change.
class ShopManager : public Engine::Component {
public:
    using StringEvent = Engine::SceneEvent<std::string>;

    static constexpr const char* EnergyFullText = "Energy is already full";
    static constexpr const char* BoardFullText = "The board is full. Merge items to make room";
    /// What the panel says of an offer the shop lacks the means to sell (a component it needs is
    /// not wired, or the item template cannot make the item): the log says which.
    static constexpr const char* UnavailableText = "This offer cannot be bought now";
    /// "Not enough gems", "Not enough gold", ...
    static std::string NotEnoughText(PlayerResourceType resource);
    /// "Bought Gold Pouch".
    static std::string BoughtText(const ShopOfferDataAsset& offer);

    /// Why an offer cannot be bought now.
    enum class Refusal { None, NotEnough, EnergyFull, BoardFull, Unavailable };

    /// The offers on sale, in row order (the authored list without the ones left out).
    const std::vector<std::shared_ptr<const ShopOfferDataAsset>>& Offers() const { return offersOnSale; }
    /// The row of each offer on sale, in the same order.
    const std::vector<Engine::Ref<ShopOfferElement>>& OfferRows() const { return rows; }
    /// Why the offer cannot be bought now, or None.
    Refusal WhyNot(const ShopOfferDataAsset& offer) const;
    bool CanBuy(const ShopOfferDataAsset& offer) const { return WhyNot(offer) == Refusal::None; }
    /// Buys the offer of this row as a tap on its price does; true when it was bought.
    bool Buy(ShopOfferElement& row);
    /// Live editing: the offers were read again; the rows show them (checked as when created).
    void ShowOffersAgain();

    /// The panel's last text, or none before the first.
    const std::optional<std::string>& Message() const { return message; }
    /// Raised with the offer's id after each purchase (the sound of a purchase binds here).
    StringEvent& OfferPurchased() { return offerPurchasedEvent; }

    const std::vector<std::shared_ptr<ShopOfferDataAsset>>& AuthoredOffers() const { return offers; }
    const std::vector<Engine::Ref<ShopOfferElement>>& OfferElements() const { return offerElements; }
    Engine::TextLabel* TextMessage() const { return textMessage.Get(); }

    bool WantsEveryFrame() const override { return true; }
    /// What the tags show changes only with the resources, the energy or the board, which change
    /// only in frames that run anyway: a still shop needs no frame of its own.
    double NextFrameDue() const override { return NeverDue; }

    static void Describe(Engine::ClassBuilder<ShopManager>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    std::string Where() const;
    /// The offers that can be sold, each with an error in the log for those left out; listens to
    /// the rows that show one.
    void ReadOffers();
    std::int32_t Held(PlayerResourceType resource) const;
    void Spend(PlayerResourceType resource, std::int32_t amount);
    void Pay(PlayerResourceType resource, std::int32_t amount);
    /// Applies the effect; false when it could not be (nothing changed then).
    bool Apply(const ShopOfferDataAsset& offer);
    std::string RefusalText(const ShopOfferDataAsset& offer, Refusal refusal) const;
    void ShowMessage(std::string text);
    void Refresh();
    /// What the rows' looks depend on: the totals, the energy and whether the board is full.
    std::array<std::uint64_t, 7> LookInputs() const;

    /// The offers in row order, as the designer lists them.
    std::vector<std::shared_ptr<ShopOfferDataAsset>> offers;
    /// The rows, top to bottom.
    std::vector<Engine::Ref<ShopOfferElement>> offerElements;
    Engine::Ref<PlayerResourcesController> playerResourcesController;
    Engine::Ref<EnergyManager> energyManager;
    Engine::Ref<ItemSpawner> itemSpawner;
    Engine::Ref<GridManager> gridManager;
    /// Where the panel says what happened.
    Engine::Ref<Engine::TextLabel> textMessage;
    StringEvent offerPurchasedEvent;

    std::vector<std::shared_ptr<const ShopOfferDataAsset>> offersOnSale;
    std::vector<Engine::Ref<ShopOfferElement>> rows;
    /// Its listener on each row's price.
    std::vector<Engine::Subscription> subscriptions;
    std::optional<std::string> message;
    /// The inputs of the last refresh: a frame with the same ones leaves the rows as they are.
    std::array<std::uint64_t, 7> refreshedFor{};
    bool refreshed = false;
    /// Whether the board was full when the tiles' occupancy last changed (looked at again only
    /// after a change).
    mutable std::uint64_t occupancySeen = ~std::uint64_t{0};
    mutable bool boardFull = false;
};
