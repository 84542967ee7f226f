/*
 * Names the fields of a shop offer and of its effect for the class registry, builds offers in
 * code, and lists what keeps an offer from being sold. Make fills an offer from its arguments and
 * does no checking, so a caller that needs a sellable offer has to ask Faults. Faults only reads
 * the offer: it compares the fields with the game's resources and with the level counts its caller
 * supplies.
 */
#include "shop/ShopOfferDataAsset.h"

#include "engine/content/Registry.h"
#include "resources/ResourcesPart.h"

// The table is built on the first call and then shared, so the returned reference stays valid. A
// new effect kind needs an entry here and its own case in Faults.
const std::vector<std::pair<ShopOfferEffectKind, std::string>>& Engine::EnumNames<ShopOfferEffectKind>::Values() {
    static const std::vector<std::pair<ShopOfferEffectKind, std::string>> values = {
        {ShopOfferEffectKind::FillEnergy, "FillEnergy"},
        {ShopOfferEffectKind::AddResource, "AddResource"},
        {ShopOfferEffectKind::PlaceItem, "PlaceItem"},
    };
    return values;
}

// These strings are the names used in asset files, and Faults reports fields by the same ones, so
// a rename has to be made in both places.
void ShopOfferEffect::Describe(Engine::ClassBuilder<ShopOfferEffect>& c) {
    c.Field("kind", &ShopOfferEffect::kind)
        .Field("resource", &ShopOfferEffect::resource)
        .Field("amount", &ShopOfferEffect::amount)
        .Field("itemType", &ShopOfferEffect::itemType)
        .Field("level", &ShopOfferEffect::level);
}

void ShopOfferDataAsset::Describe(Engine::ClassBuilder<ShopOfferDataAsset>& c) {
    c.Field("id", &ShopOfferDataAsset::id)
        .Field("name", &ShopOfferDataAsset::name)
        .Field("text", &ShopOfferDataAsset::text)
        .Field("icon", &ShopOfferDataAsset::icon)
        .Field("priceResource", &ShopOfferDataAsset::priceResource)
        .Field("priceAmount", &ShopOfferDataAsset::priceAmount)
        .Field("effect", &ShopOfferDataAsset::effect);
}

namespace {

// Joins the resource names for fault messages; the separator is left out while the list is still
// empty, so names A and B give "A, B".
std::string KnownResources() {
    std::string list;
    for (const auto& [type, name] : Engine::EnumNames<PlayerResourceType>::Values()) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

}  // namespace

// Gathers faults instead of stopping at the first, so one call can name several fields: the
// offer's own come first, then its effect's. An empty description text is not a fault.
std::vector<ShopOfferDataAsset::Fault> ShopOfferDataAsset::Faults(const LevelsOfType& levelsOfType) const {
    std::vector<Fault> faults;
    if (id.empty()) {
        faults.push_back({"id", "the offer has no id"});
    }
    if (name.empty()) {
        faults.push_back({"name", "the offer has no name"});
    }
    if (!icon) {
        faults.push_back({"icon", "the offer has no icon"});
    }
    if (!ResourceNamed(priceResource)) {
        faults.push_back({"priceResource",
                          "'" + priceResource + "' is not a resource (the resources are " + KnownResources() + ")"});
    }
    if (priceAmount <= 0) {
        faults.push_back({"priceAmount", "the price " + std::to_string(priceAmount) + " is not above 0"});
    }
    // Only the fields the chosen kind uses are judged, so a leftover resource or level on a
    // FillEnergy offer passes.
    switch (effect.kind) {
        case ShopOfferEffectKind::FillEnergy: break;
        case ShopOfferEffectKind::AddResource:
            if (!ResourceNamed(effect.resource)) {
                faults.push_back({"effect.resource", "'" + effect.resource + "' is not a resource (the resources are " +
                                                         KnownResources() + ")"});
            }
            if (effect.amount <= 0) {
                faults.push_back({"effect.amount", "the amount " + std::to_string(effect.amount) + " is not above 0"});
            }
            break;
        case ShopOfferEffectKind::PlaceItem: {
            const std::string& type = effect.itemType.ItemId();
            // Without a callback no type is known, and a PlaceItem offer is faulted for its type.
            // If the callback answers 5, levels 0 to 4 pass and 5 is reported.
            const std::optional<std::int32_t> levels = levelsOfType ? levelsOfType(type) : std::nullopt;
            if (!levels) {
                faults.push_back({"effect.itemType", "no item type '" + type + "'"});
            } else if (effect.level < 0 || effect.level >= *levels) {
                faults.push_back({"effect.level", "'" + type + "' has no level " + std::to_string(effect.level) +
                                                      " (its levels are 0 to " + std::to_string(*levels - 1) + ")"});
            }
            break;
        }
    }
    return faults;
}

std::shared_ptr<ShopOfferDataAsset> ShopOfferDataAsset::Make(std::string id, std::string name,
                                                             std::shared_ptr<Engine::Sprite> icon,
                                                             std::string priceResource, std::int32_t priceAmount,
                                                             ShopOfferEffectKind kind, std::string effectResource,
                                                             std::int32_t amount, MergeItemTypeId itemType,
                                                             std::int32_t level) {
    auto offer = std::make_shared<ShopOfferDataAsset>();
    offer->id = std::move(id);
    offer->name = std::move(name);
    offer->icon = std::move(icon);
    offer->priceResource = std::move(priceResource);
    offer->priceAmount = priceAmount;
    offer->effect.kind = kind;
    offer->effect.resource = std::move(effectResource);
    offer->effect.amount = amount;
    offer->effect.itemType = std::move(itemType);
    offer->effect.level = level;
    // Reads the id from the offer because the parameter has been moved from by now; id "a" gives
    // the path "shop/offers/a".
    offer->SetPath("shop/offers/" + offer->id);
    return offer;
}
