/*
 * Follows one pointer press through down, drags, up and click, and turns it into board signals.
 * Down records the pointer and what it touched, drags raise steps for the touched item, and up
 * ends the press and reports the drop if an item was being dragged. A click is accepted only after
 * the up of the same press, and selects only if no drag came in between.
 */
#include "board/BoardInputHandler.h"

#include "board/BoardItem.h"
#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "sound/GameSounds.h"

void BoardInputHandler::Describe(Engine::ClassBuilder<BoardInputHandler>& c) {
    c.Field("TouchDownEvent", &BoardInputHandler::TouchDownEvent)
        .Field("SelectedObjectEvent", &BoardInputHandler::SelectedObjectEvent);
}

BoardItem* BoardInputHandler::BoardItemUnderPointer(const Engine::PointerEventData& data) {
    Engine::SceneObject* hit = data.HitObject.Get();
    if (!hit) {
        return nullptr;
    }
    BoardItem* item = hit->GetComponent<BoardItem>();
    return item && !item->IsDestroyed() ? item : nullptr;
}

BoardItem* BoardInputHandler::TouchDownBoardItem() const {
    BoardItem* item = hasTouchedBoardItem ? touchDownBoardItem.Get() : nullptr;
    return item && !item->IsDestroyed() ? item : nullptr;
}

void BoardInputHandler::ClearTouchedItem() {
    touchDownBoardItem.Reset();
    hasTouchedBoardItem = false;
}

bool BoardInputHandler::DropDestroyedItem() {
    // The flag tells an item that was touched and has since gone from no item touched at all; only
    // the first case drops anything.
    if (!hasTouchedBoardItem || TouchDownBoardItem() != nullptr) {
        return false;
    }
    ClearTouchedItem();
    isDraggingItem = false;
    return true;
}

void BoardInputHandler::OnPointerDown(const Engine::PointerEventData& data) {
    if (pressActive && data.PointerId != pressPointerId) {
        return;
    }
    pressActive = true;
    pressPointerId = data.PointerId;
    // A click still owed by the previous press is no longer accepted once a new press starts.
    clickPending = false;

    hasDraggedThisSequence = false;
    touchDownObject = data.HitObject;
    // Listeners run before the touched item is updated, so TouchDownBoardItem may still give them
    // the item of an earlier press.
    TouchDownEvent.Invoke(touchDownObject.Get());
    // A press on nothing, or on an object without a board item, forgets the earlier item, so a
    // drag that starts there cannot move an item touched before.
    if (BoardItem* item = BoardItemUnderPointer(data)) {
        touchDownBoardItem.Reset(item);
        hasTouchedBoardItem = true;
    } else {
        ClearTouchedItem();
    }
}

void BoardInputHandler::OnDrag(const Engine::PointerEventData& data) {
    if (!pressActive || data.PointerId != pressPointerId) {
        return;
    }
    // Set before the item checks, so a drag that began on nothing, or on an item that cannot be
    // dragged, still suppresses the click.
    hasDraggedThisSequence = true;
    if (DropDestroyedItem()) {
        return;
    }
    BoardItem* item = TouchDownBoardItem();
    if (!item || !item->IsDraggable()) {
        return;
    }
    // The flag is set just below, so the pickup sound plays on the first step of a drag and not on
    // later ones.
    if (!isDraggingItem) {
        Engine::Audio::Play(GameSounds::Pickup);
    }
    isDraggingItem = true;
    DragItemAction.Raise(item, Engine::Vector3{data.Position.X, data.Position.Y, 0.0f});
}

void BoardInputHandler::OnPointerUp(const Engine::PointerEventData& data) {
    if (!pressActive || data.PointerId != pressPointerId) {
        return;
    }
    pressActive = false;
    clickPending = true;
    // A drag of an item destroyed meanwhile ends without a drag end.
    if (!isDraggingItem || DropDestroyedItem()) {
        return;
    }
    // Cleared before the listeners run, so IsDraggingItem already reads false in them, while the
    // touched item is forgotten only after they return.
    isDraggingItem = false;
    BoardItem* dropped = BoardItemUnderPointer(data);
    if (!DragItemEndAction.Empty()) {
        DragBoardItemInfo info(touchDownBoardItem.Get(), dropped);
        DragItemEndAction.Raise(info);
    }
    ClearTouchedItem();
}

void BoardInputHandler::OnPointerClick(const Engine::PointerEventData& data) {
    if (!clickPending || data.PointerId != pressPointerId) {
        return;
    }
    clickPending = false;
    if (hasDraggedThisSequence) {
        return;
    }
    if (Engine::SceneObject* object = touchDownObject.Get()) {
        SelectedObjectEvent.Invoke(object);
    }
    // Looked up after the object event, so an item destroyed by its listeners is not raised as
    // selected.
    BoardItem* item = BoardItemUnderPointer(data);
    if (item && item->IsSelectable()) {
        SelectedBoardItemAction.Raise(item);
    }
}
