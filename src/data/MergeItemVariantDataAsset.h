#pragma once

#include <cstdint>
#include <vector>

#include "data/MergeItemTypeId.h"
#include "data/MergeItemVariantData.h"
#include "data/PlayerResourceType.h"
#include "engine/content/Asset.h"
#include "engine/core/ClassRegistry.h"

/// The content of one item type: its id, the resource it is valued in, and one record per level
/// (the record of level L is element L).
class MergeItemVariantDataAsset : public Engine::Asset {
public:
    const ::MergeItemTypeId& MergeItemTypeId() const { return mergeItemTypeId; }
    ::PlayerResourceType ItemPlayerResourceType() const { return itemPlayerResourceType; }
    const std::vector<MergeItemVariantData>& MergeItemVariantDatas() const { return mergeItemVariantDatas; }
    /// Valid levels are 0 to TotalLevels() - 1.
    std::int32_t TotalLevels() const { return static_cast<std::int32_t>(mergeItemVariantDatas.size()); }

    static void Describe(Engine::ClassBuilder<MergeItemVariantDataAsset>& c);

private:
    ::MergeItemTypeId mergeItemTypeId;
    ::PlayerResourceType itemPlayerResourceType = ::PlayerResourceType::XP;
    std::vector<MergeItemVariantData> mergeItemVariantDatas;
};
