#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/MergeItemTypeId.h"
#include "data/PlayerResourceType.h"

/// What a merge item publishes about itself. Two records are equal when their type and level are
/// equal; value, description and lock state take no part.
class MergeItemInfo {
public:
    MergeItemInfo(MergeItemTypeId itemType, std::int32_t level, PlayerResourceType sellType, std::int32_t sellValue,
                  std::string description, std::function<bool()> isLocked);
    virtual ~MergeItemInfo() = default;
    MergeItemInfo(const MergeItemInfo&) = default;
    MergeItemInfo& operator=(const MergeItemInfo&) = default;

    MergeItemTypeId ItemType;
    /// 0-based.
    std::int32_t Level;
    /// The resource in which the item is valued.
    PlayerResourceType SellType;
    std::int32_t SellValue;
    /// May be empty.
    std::string Description;
    /// Asks the item, at the moment of the call, whether it is locked (false once it is gone).
    std::function<bool()> IsLocked;

    /// Level + 1 in decimal: the level as the player reads it.
    std::string LevelReadable() const;
    /// False without another record; otherwise equal type and level.
    virtual bool Equals(const MergeItemInfo* other) const;
};
