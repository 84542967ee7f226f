/*
 * Binds the content names of an item type's id, resource and level records to its members; a
 * record's position is its level.
 */
#include "data/MergeItemVariantDataAsset.h"

#include "engine/content/Registry.h"

void MergeItemVariantDataAsset::Describe(Engine::ClassBuilder<MergeItemVariantDataAsset>& c) {
    c.Field("mergeItemTypeId", &MergeItemVariantDataAsset::mergeItemTypeId)
        .Field("itemPlayerResourceType", &MergeItemVariantDataAsset::itemPlayerResourceType)
        .Field("mergeItemVariantDatas", &MergeItemVariantDataAsset::mergeItemVariantDatas);
}
