#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/MergeItemTypeId.h"
#include "data/PlayerResourceType.h"
#include "engine/content/Asset.h"
#include "engine/content/Sprite.h"
#include "engine/core/ClassRegistry.h"

/// What buying an offer does.
enum class ShopOfferEffectKind : std::int32_t {
    /// Fills the player's energy to its maximum.
    FillEnergy = 0,
    /// Adds `amount` of `resource`.
    AddResource = 1,
    /// Puts an item of `itemType` at 0-based `level` on a free tile of the board.
    PlaceItem = 2,
};

template <>
struct Engine::EnumNames<ShopOfferEffectKind> {
    static const std::vector<std::pair<ShopOfferEffectKind, std::string>>& Values();
};

/// The effect of an offer; each kind reads only its own fields.
class ShopOfferEffect {
public:
    ShopOfferEffectKind Kind() const { return kind; }
    /// AddResource: the resource's name as content writes it ("Gold").
    const std::string& Resource() const { return resource; }
    /// AddResource: how much of it.
    std::int32_t Amount() const { return amount; }
    /// PlaceItem: the item's type and 0-based level.
    const MergeItemTypeId& ItemType() const { return itemType; }
    std::int32_t Level() const { return level; }

    static void Describe(Engine::ClassBuilder<ShopOfferEffect>& c);

private:
    friend class ShopOfferDataAsset;

    ShopOfferEffectKind kind = ShopOfferEffectKind::FillEnergy;
    std::string resource;
    std::int32_t amount = 0;
    MergeItemTypeId itemType;
    std::int32_t level = 0;
};

/// One offer of the shop, a data asset (NAME.asset.json of kind ShopOfferDataAsset): its id (the
/// name tests, the dump and the purchase event use), the name and text its row shows, its icon,
/// its price (a resource named as content names it, and an amount above 0) and its effect.
///
/// Resources are named by text, not read as the resource enumeration, so that an offer naming a
/// resource the game lacks is a fault of that offer alone (it is left out) and not of the file.
class ShopOfferDataAsset : public Engine::Asset {
public:
    const std::string& Id() const { return id; }
    const std::string& Name() const { return name; }
    const std::string& Text() const { return text; }
    const std::shared_ptr<Engine::Sprite>& Icon() const { return icon; }
    const std::string& PriceResource() const { return priceResource; }
    std::int32_t PriceAmount() const { return priceAmount; }
    const ShopOfferEffect& Effect() const { return effect; }

    /// The file of the asset in the resources folder (PATH.asset.json).
    std::string File() const { return Path() + ".asset.json"; }

    /// One fault of an offer: the field (as the file names it) and what is wrong.
    struct Fault {
        std::string Field;
        std::string What;
    };
    /// The levels an item type has, or none for a type the content lacks.
    using LevelsOfType = std::function<std::optional<std::int32_t>(const std::string& typeId)>;
    /// Every fault of the offer against the resources and these item types: an empty id or name,
    /// no icon, a resource that is not one of the game's, a price of 0 or below, an amount of 0
    /// or below to add, an item type or level that does not exist. Empty when the offer can be
    /// sold.
    std::vector<Fault> Faults(const LevelsOfType& levelsOfType) const;

    /// Makes an offer in code (tests, benchmarks).
    static std::shared_ptr<ShopOfferDataAsset> Make(std::string id, std::string name,
                                                    std::shared_ptr<Engine::Sprite> icon, std::string priceResource,
                                                    std::int32_t priceAmount, ShopOfferEffectKind kind,
                                                    std::string effectResource = {}, std::int32_t amount = 0,
                                                    MergeItemTypeId itemType = {}, std::int32_t level = 0);

    static void Describe(Engine::ClassBuilder<ShopOfferDataAsset>& c);

private:
    std::string id;
    std::string name;
    std::string text;
    std::shared_ptr<Engine::Sprite> icon;
    std::string priceResource;
    std::int32_t priceAmount = 0;
    ShopOfferEffect effect;
};
