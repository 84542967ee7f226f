#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "data/MergeItemTypeId.h"
#include "data/MergeItemVariantData.h"
#include "data/MergeItemVariantDataAsset.h"

/// The catalogue of item types: every MergeItemVariantDataAsset of the resources folder, loaded
/// once at start-up and read-only afterwards.
class MergeItemDataAccessor {
public:
    /// The start-up hook: loads every item type asset of the whole resources folder, in the order
    /// the folder yields them. Replaces what was loaded before (tests call it again).
    ///
    /// Content faults: an asset with fewer than MinimumLevels or more than MaximumLevels level
    /// records or a level without a sprite, a second asset with an id already taken (naming the
    /// id and both files), and a folder without any item type, throw Engine::ContentError naming
    /// the file and the fault (the good assets stay loaded, the second of two with one id does not).
    static void Initialize();

    /// The asset of this type; throws std::out_of_range naming the id when there is none.
    static const MergeItemVariantDataAsset& GetMergeItemData(const MergeItemTypeId& typeId);
    /// The asset of this type, or nullptr.
    static const MergeItemVariantDataAsset* FindMergeItemData(const MergeItemTypeId& typeId);
    /// The record of a level (0-based) of a type; throws std::out_of_range naming the id and the
    /// level when either is unknown.
    static const MergeItemVariantData& GetVariantData(const MergeItemTypeId& typeId, std::int32_t level);

    /// The ids of all loaded item types, one per asset, in loading order.
    static const std::vector<MergeItemTypeId>& MergeItemTypes() { return mergeItemTypes; }

    /// Sell missions ask for levels up to 3, so every item type needs at least four levels.
    static constexpr std::int32_t MinimumLevels = 4;
    /// A type with more levels than this cannot be merged up in any one game; more is a typing mistake.
    static constexpr std::int32_t MaximumLevels = 20;

private:
    static std::unordered_map<MergeItemTypeId, std::shared_ptr<MergeItemVariantDataAsset>> MergeItemData;
    static std::vector<MergeItemTypeId> mergeItemTypes;
};
