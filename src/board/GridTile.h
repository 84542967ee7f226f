#pragma once

#include <cstdint>

#include "board/BoardItem.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

/// One cell of the board. Records the item that rests on it, shows a locked or unlocked look and
/// a selection highlight. Cannot be dragged or selected; can hold an item while free.
///
/// A tile listens to its occupant's movedOrDestroyedAction and frees itself when the occupant is
/// dragged away or destroyed. It listens to its current occupant only: placing another item on
/// it first lets go of the earlier one, so its occupancy always matches what rests on it.
class GridTile : public BoardItem {
public:
    bool IsDraggable() const override { return false; }
    bool IsSelectable() const override { return false; }
    bool CanHoldItem() const override { return !isOccupied; }
    /// Shows lockedObject when locked, notLockedObject when not, and hides the other.
    void OnLock(bool lockIt) override;

    /// The lock flag follows the occupant (false when free); only the look changes.
    void RefreshLockedState();

    /// The tile's rect; the template's size sets the grid's cell size.
    Engine::SceneObject* RectTransform() const { return rectTransform.Get(); }
    bool IsOccupied() const { return isOccupied; }
    /// Counts every change of any tile's occupancy: what depends on the board being full can keep
    /// its answer while this stays the same.
    static std::uint64_t OccupancyChanges() { return occupancyChanges; }
    BoardItem* OccupyingBoardItem() const { return occupyingBoardItem.Get(); }
    Engine::SceneObject* LockedObject() const { return lockedObject.Get(); }
    Engine::SceneObject* NotLockedObject() const { return notLockedObject.Get(); }
    Engine::SceneObject* SelectedObject() const { return selectedObject.Get(); }
    /// The selection highlight is shown.
    bool IsHighlighted() const;

    static void Describe(Engine::ClassBuilder<GridTile>& c);

protected:
    /// Records `other` as the occupant and follows its moves and destruction.
    void OnItemDroppedOn(BoardItem* other) override;
    void OnSetToSelected(bool selected) override;

private:
    /// The occupant left: the tile is free again.
    void OnOccupantLeft(BoardItem* item);

    Engine::Ref<Engine::SceneObject> rectTransform;
    bool isOccupied = false;
    static inline std::uint64_t occupancyChanges = 0;
    Engine::Ref<BoardItem> occupyingBoardItem;
    Engine::Ref<Engine::SceneObject> lockedObject;
    Engine::Ref<Engine::SceneObject> notLockedObject;
    Engine::Ref<Engine::SceneObject> selectedObject;

    /// The listener on the current occupant's movedOrDestroyedAction; a new occupant replaces it.
    Engine::Subscription occupantSubscription;
};
