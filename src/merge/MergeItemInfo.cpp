/*
 * Builds the record a merge item publishes, and compares two records by type and level alone.
 */
#include "merge/MergeItemInfo.h"

#include <utility>

MergeItemInfo::MergeItemInfo(MergeItemTypeId itemType, std::int32_t level, PlayerResourceType sellType,
                             std::int32_t sellValue, std::string description, std::function<bool()> isLocked)
    : ItemType(std::move(itemType)),
      Level(level),
      SellType(sellType),
      SellValue(sellValue),
      Description(std::move(description)),
      IsLocked(std::move(isLocked)) {}

// Widened before the addition, so the largest 32-bit level, 2147483647, reads 2147483648 instead
// of overflowing.
std::string MergeItemInfo::LevelReadable() const { return std::to_string(static_cast<std::int64_t>(Level) + 1); }

bool MergeItemInfo::Equals(const MergeItemInfo* other) const {
    if (other == nullptr) {
        return false;
    }
    return ItemType == other->ItemType && Level == other->Level;
}
