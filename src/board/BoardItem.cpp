#include "board/BoardItem.h"

#include "engine/content/Registry.h"
#include "engine/core/SceneObject.h"

void BoardItem::OnCreated() { AddRelay(); }

void BoardItem::AddRelay() {
    itemDraggedAction.Add([this](BoardItem*) { Relay(); });
    destroyedAction.Add([this](BoardItem*) { Relay(); });
}

void BoardItem::ResetToOriginal(const BoardItem& original) {
    // Whoever listened to the item's last life (its tile, the registry) is gone from it; the
    // relay comes first again, as in a fresh item.
    movedOrDestroyedAction.Clear();
    itemDraggedAction.Clear();
    destroyedAction.Clear();
    AddRelay();
    cachedBoardPosition = original.cachedBoardPosition;
    isLocked = false;
    appIsQuitting = false;
    destroyCalled = true;
}

void BoardItem::Relay() {
    if (appIsQuitting) {
        return;
    }
    movedOrDestroyedAction.Raise(this);
}

void BoardItem::EnableInteractions(bool enable) {
    if (Engine::CanvasGroup* group = canvasGroup.Get()) {
        group->SetInteractable(enable);
        group->SetBlocksPointer(enable);
    }
}

void BoardItem::ItemDragged() {
    OnItemDragged();
    itemDraggedAction.Raise(this);
}

void BoardItem::ItemDroppedOn(BoardItem* other) { OnItemDroppedOn(other); }

void BoardItem::SetToSelected(bool selected) { OnSetToSelected(selected); }

void BoardItem::Lock(bool lockIt) {
    isLocked = lockIt;
    OnLock(lockIt);
}

void BoardItem::Destroy() {
    // Twice would tell the tiles and the registry twice about one item.
    if (destroyCalled) {
        return;
    }
    destroyedAction.Raise(this);
    destroyCalled = true;
    if (Engine::Component* taker = keeper.Get()) {
        Owner().Recycle(*taker);
    } else {
        Owner().Destroy();
    }
}

bool BoardItem::IsDestroyed() const { return destroyCalled || Owner().IsPendingDestroy(); }

void BoardItem::OnAppQuit() { appIsQuitting = true; }

void BoardItem::OnDestroyed() {
    if (destroyCalled) {
        return;
    }
    destroyCalled = true;
    destroyedAction.Raise(this);
}
