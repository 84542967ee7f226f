#include "merge/MergeItem.h"

#include <stdexcept>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "merge/MergeItemVariant.h"

void MergeItem::Describe(Engine::ClassBuilder<MergeItem>& c) {
    DescribeBoardItem(c);
    // An item glides (its mover) and lets pointer hits through while dragged (its canvas group).
    c.Require("canvasGroup")
        .Require("moveToTarget")
        .Field("typeId", &MergeItem::typeId)
        .Field("level", &MergeItem::level)
        .Operation("PopulateVariants", &MergeItem::PopulateVariants);
}

void MergeItem::OnLock(bool lockIt) {
    isLocked = lockIt;
    if (Engine::CanvasGroup* group = canvasGroup.Get()) {
        group->SetAlpha(lockIt ? 0.5f : 1.0f);
    }
}

namespace {

/// The variants at or under `object` in hierarchy order. A variant's children are its level
/// objects, so the walk does not go below a variant: a spawn would otherwise visit every level
/// object and its picture of every type only to find the five variants.
void CollectVariants(const Engine::SceneObject& object, std::vector<MergeItemVariant*>& found) {
    if (MergeItemVariant* variant = object.GetComponent<MergeItemVariant>()) {
        // A variant's object normally holds the variant alone; spare the second search then.
        if (object.ComponentCount() == 1) {
            found.push_back(variant);
        } else {
            for (MergeItemVariant* each : object.GetComponents<MergeItemVariant>()) {
                found.push_back(each);
            }
        }
        return;
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        CollectVariants(object.Child(i), found);
    }
}

}  // namespace

const std::vector<MergeItemVariant*>& MergeItem::MergeItemVariants() const {
    const bool running = Owner().OwnerScene().MakesCalls();
    bool stale = !running || !variantsCached;
    for (std::size_t i = 0; !stale && i < cachedVariantRefs.size(); ++i) {
        stale = !cachedVariantRefs[i];
    }
    if (stale) {
        cachedMergeItemVariants.clear();
        CollectVariants(Owner(), cachedMergeItemVariants);
        cachedVariantRefs.assign(cachedMergeItemVariants.begin(), cachedMergeItemVariants.end());
        variantsCached = running;
    }
    return cachedMergeItemVariants;
}

void MergeItem::SetTypeAndLevel(const MergeItemTypeId& newTypeId, std::int32_t newLevel) {
    const auto& variants = MergeItemVariants();
    // Checked first, so a bad request leaves the item as it was.
    bool shown = false;
    for (MergeItemVariant* variant : variants) {
        const auto& asset = variant->MergeItemVariantDataAsset();
        if (asset && variant->ItemTypeId() == newTypeId) {
            shown = true;
            if (newLevel < 0 || newLevel >= asset->TotalLevels()) {
                throw std::invalid_argument("Item type '" + newTypeId.ItemId() + "' has no level " +
                                            std::to_string(newLevel) + " (levels 0 to " +
                                            std::to_string(asset->TotalLevels() - 1) + ")");
            }
        }
    }
    if (!shown) {
        throw std::invalid_argument("The item '" + Owner().Path() + "' has no variant of type '" + newTypeId.ItemId() +
                                    "' (asked for level " + std::to_string(newLevel) + ")");
    }

    typeId = newTypeId;
    level = newLevel;
    for (MergeItemVariant* variant : variants) {
        const bool matches = variant->MergeItemVariantDataAsset() && variant->ItemTypeId() == typeId;
        if (matches) {
            // The level first: a variant still hidden (as in a fresh clone) then shows only that
            // level's object, and the others are never shown, created and hidden again.
            variant->SetLevel(level);
            variant->Owner().SetShown(true);
            currentMergeItemVariant.Reset(variant);
            RefreshData();
        } else {
            variant->Owner().SetShown(false);
        }
    }
}

void MergeItem::RefreshData() {
    MergeItemVariant* variant = currentMergeItemVariant.Get();
    const auto& asset = variant->MergeItemVariantDataAsset();
    const MergeItemVariantData& data = variant->CurrentData();
    Engine::Ref<MergeItem> self(this);
    itemInfo.emplace(asset->MergeItemTypeId(), level, asset->ItemPlayerResourceType(), data.Value(), data.Description(),
                     [self] {
                         const MergeItem* item = self.Get();
                         return item != nullptr && item->IsLocked();
                     });
}

void MergeItem::ResetToOriginal(const MergeItem& original) {
    BoardItem::ResetToOriginal(original);
    typeId = original.typeId;
    level = original.level;
    itemInfo.reset();
    currentMergeItemVariant.Reset();
    // The cached variants' references expired with the old identity; the variants themselves are
    // the ones found just before it was renewed. Taken again now, the next spawn finds them ready.
    if (variantsCached) {
        cachedVariantRefs.assign(cachedMergeItemVariants.begin(), cachedMergeItemVariants.end());
    }
}

void MergeItem::PopulateVariants() {
    // A copy: populating may change the hierarchy the cache was taken from.
    const std::vector<MergeItemVariant*> variants = MergeItemVariants();
    for (MergeItemVariant* variant : variants) {
        variant->PopulateLevelObjects();
    }
}
