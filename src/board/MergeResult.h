#pragma once

#include <cstdint>
#include <optional>

#include "board/BoardPosition.h"
#include "data/MergeItemTypeId.h"

/// The merge rule's answer: whether two items merge and, if so, what to create where.
class MergeResult {
public:
    /// No merge.
    MergeResult() = default;
    /// A merge into an item of this type and level at this position.
    MergeResult(const MergeItemTypeId& typeId, std::int32_t level, const ::BoardPosition& boardPosition)
        : MergeSuccess(true), TypeId(typeId), Level(level), BoardPosition(boardPosition) {}

    bool MergeSuccess = false;
    /// None on failure.
    std::optional<MergeItemTypeId> TypeId;
    /// 0 on failure.
    std::int32_t Level = 0;
    /// Where the new item goes (the dropped-on item's position when the rule ran); none on failure.
    std::optional<::BoardPosition> BoardPosition;
};
