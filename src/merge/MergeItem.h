#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/BoardItem.h"
#include "data/MergeItemTypeId.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Object.h"
#include "merge/MergeItemInfo.h"

class MergeItemVariant;

/// The board item the player drags, merges and sells: a type and a 0-based level, shown by the
/// matching variant of the item template and published as a MergeItemInfo.
class MergeItem : public BoardItem {
public:
    bool IsDraggable() const override { return !isLocked; }
    bool IsSelectable() const override { return true; }
    bool CanHoldItem() const override { return false; }
    /// Stores the flag and draws the item at half opacity while locked.
    void OnLock(bool lockIt) override;

    const MergeItemTypeId& TypeId() const { return typeId; }
    std::int32_t Level() const { return level; }
    /// The published record; none until the first SetTypeAndLevel.
    const MergeItemInfo* ItemInfo() const { return itemInfo ? &*itemInfo : nullptr; }
    /// The variant shown now; none until the first SetTypeAndLevel.
    MergeItemVariant* CurrentMergeItemVariant() const { return currentMergeItemVariant.Get(); }

    /// Gives the item its type and level: shows the variants of that type (and hides the others),
    /// sets their level, and rebuilds ItemInfo. Throws std::invalid_argument naming the type and
    /// level, before changing anything, when no variant shows that type or the type has no
    /// record of that level.
    void SetTypeAndLevel(const MergeItemTypeId& typeId, std::int32_t level);
    /// Authoring: rebuilds the level objects of every variant.
    void PopulateVariants();

    /// The item template this item is a copy of, as the spawner that made it says (none when unknown).
    const MergeItem* ItemTemplate() const { return itemTemplate.Get(); }
    void SetItemTemplate(MergeItem* original) { itemTemplate.Reset(original); }

    /// For the spawner's pool, once the item's object is back (with a new identity): the item
    /// becomes what a fresh copy of `original` (the item template) is before it is typed - no
    /// type, level or record of its own, no variant current, unlocked, no listeners but its relay -
    /// and stays destroyed until it goes back on the board. The variant look is the pool's part.
    /// The variants cached are taken again as they were found last (MergeItemVariants() just
    /// before the renewal).
    void ResetToOriginal(const MergeItem& original);

    /// The variant components under the item, hidden ones included, in hierarchy order; nothing
    /// below a variant is searched (its children are its level objects). Cached
    /// on first use while the game runs (collected again should a cached variant be destroyed);
    /// collected afresh on every use during authoring.
    const std::vector<MergeItemVariant*>& MergeItemVariants() const;

    static void Describe(Engine::ClassBuilder<MergeItem>& c);

protected:
    /// A merge item shows no selection of its own (its tile does).
    void OnSetToSelected(bool /*selected*/) override {}

private:
    friend struct GameTestAccess;

    void RefreshData();

    MergeItemTypeId typeId;
    std::int32_t level = 0;
    std::optional<MergeItemInfo> itemInfo;
    Engine::Ref<MergeItemVariant> currentMergeItemVariant;
    mutable std::vector<MergeItemVariant*> cachedMergeItemVariants;
    mutable std::vector<Engine::Ref<MergeItemVariant>> cachedVariantRefs;
    mutable bool variantsCached = false;
    Engine::Ref<MergeItem> itemTemplate;
};
