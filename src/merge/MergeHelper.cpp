#include "merge/MergeHelper.h"

#include "data/MergeItemDataAccessor.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemVariant.h"

namespace {

/// The number of levels of the item's type: the catalogue's count, or the shown variant's when
/// the catalogue does not hold the type.
std::int32_t TotalLevelsOf(const MergeItem& item) {
    if (const MergeItemVariantDataAsset* asset = MergeItemDataAccessor::FindMergeItemData(item.ItemInfo()->ItemType)) {
        return asset->TotalLevels();
    }
    if (const MergeItemVariant* variant = item.CurrentMergeItemVariant()) {
        if (const auto& asset = variant->MergeItemVariantDataAsset()) {
            return asset->TotalLevels();
        }
    }
    return 0;
}

/// The first item's record when the two are equal live merge items (not one item twice), else none.
const MergeItemInfo* EqualItems(const BoardItem* first, const BoardItem* second) {
    const auto* firstItem = dynamic_cast<const MergeItem*>(first);
    const auto* secondItem = dynamic_cast<const MergeItem*>(second);
    if (!firstItem || !secondItem || firstItem == secondItem) {
        return nullptr;
    }
    if (firstItem->IsDestroyed() || secondItem->IsDestroyed()) {
        return nullptr;
    }
    const MergeItemInfo* firstInfo = firstItem->ItemInfo();
    if (!firstInfo || !firstInfo->Equals(secondItem->ItemInfo())) {
        return nullptr;
    }
    return firstInfo;
}

}  // namespace

MergeResult MergeHelper::GetMergeResult(const BoardItem* first, const BoardItem* second) {
    const MergeItemInfo* firstInfo = EqualItems(first, second);
    if (!firstInfo) {
        return {};
    }
    // The level past the last has nothing to show: such a drop is no merge.
    const std::int32_t nextLevel = firstInfo->Level + 1;
    if (nextLevel >= TotalLevelsOf(*static_cast<const MergeItem*>(first))) {
        return {};
    }
    return MergeResult(firstInfo->ItemType, nextLevel, second->BoardPosition());
}

bool MergeHelper::AtLastLevel(const BoardItem* first, const BoardItem* second) {
    const MergeItemInfo* firstInfo = EqualItems(first, second);
    return firstInfo && firstInfo->Level + 1 >= TotalLevelsOf(*static_cast<const MergeItem*>(first));
}
