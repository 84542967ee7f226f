#pragma once

#include "board/MergeResult.h"

class BoardItem;

/// The merge rule.
class MergeHelper {
public:
    /// Whether `first` (the dragged item) merges with `second` (the item it was dropped on): both
    /// merge items, their records equal (type and level), and a next level exists for the type.
    /// On success the result names the type, the next level and `second`'s board position. Two
    /// items of their type's last level, an item dropped on itself and destroyed items do not
    /// merge. No side effects.
    static MergeResult GetMergeResult(const BoardItem* first, const BoardItem* second);
    /// The two would merge but for their level: equal live merge items (not one item twice) of
    /// their type's last level.
    static bool AtLastLevel(const BoardItem* first, const BoardItem* second);
};
