/*
 * Keeps a tile's occupancy in step with the item on it. A drop records the item and subscribes to
 * its leaving; the leaving callback undoes both. Either way the shared change counter goes up and
 * the lock look is refreshed from the occupant, while the selection highlight is independent of
 * all this.
 */
#include "board/GridTile.h"

#include "engine/content/Registry.h"

void GridTile::Describe(Engine::ClassBuilder<GridTile>& c) {
    DescribeBoardItem(c);
    c.Field("rectTransform", &GridTile::rectTransform)
        .Field("lockedObject", &GridTile::lockedObject)
        .Field("notLockedObject", &GridTile::notLockedObject)
        .Field("selectedObject", &GridTile::selectedObject);
}

void GridTile::OnItemDroppedOn(BoardItem* other) {
    if (!other) {
        return;
    }
    // One listener, on the current occupant only: an item placed here over an earlier one (a
    // swap) must not leave a stale listener that frees the tile when the earlier item moves on.
    occupantSubscription =
        other->movedOrDestroyedAction.Subscribe(Engine::WeakCallback(this, &GridTile::OnOccupantLeft));
    isOccupied = true;
    // Also counts one occupant replacing another, when isOccupied stays true.
    ++occupancyChanges;
    occupyingBoardItem.Reset(other);
    RefreshLockedState();
}

void GridTile::OnOccupantLeft(BoardItem* item) {
    // A call about an item other than the current occupant must not free the tile.
    if (occupyingBoardItem.Get() != item) {
        return;
    }
    occupantSubscription.Reset();
    isOccupied = false;
    ++occupancyChanges;
    occupyingBoardItem.Reset();
    RefreshLockedState();
}

void GridTile::RefreshLockedState() {
    BoardItem* occupant = occupyingBoardItem.Get();
    // An occupant reference that has become empty counts as unlocked, even while isOccupied is
    // still set.
    isLocked = isOccupied && occupant != nullptr && occupant->IsLocked();
    OnLock(isLocked);
}

void GridTile::OnLock(bool lockIt) {
    // Either look object may be unset; the other is still switched.
    if (Engine::SceneObject* locked = lockedObject.Get()) {
        locked->SetShown(lockIt);
    }
    if (Engine::SceneObject* notLocked = notLockedObject.Get()) {
        notLocked->SetShown(!lockIt);
    }
}

void GridTile::OnSetToSelected(bool selected) {
    if (Engine::SceneObject* highlight = selectedObject.Get()) {
        highlight->SetShown(selected);
    }
}

bool GridTile::IsHighlighted() const {
    const Engine::SceneObject* highlight = selectedObject.Get();
    return highlight != nullptr && highlight->IsShownSelf();
}
