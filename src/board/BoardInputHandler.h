#pragma once

#include "board/DragBoardItemInfo.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/PointerEvents.h"

class BoardItem;

/// The one receiver of pointer events for the whole board (it sits on the board's root). Turns
/// pointer down, drag, pointer up and click into game signals: an object was touched or clicked
/// (scene events), a board item is dragged to a pointer position, a drag has ended over an item
/// (callback lists).
///
/// One press at a time: a pointer that goes down while another is pressed is ignored whole (its
/// down, drags, up and click) until the first goes up. The board item of an event is the
/// BoardItem on the hit object itself (parents are not searched).
class BoardInputHandler : public Engine::Component,
                          public Engine::IPointerDownReceiver,
                          public Engine::IDragReceiver,
                          public Engine::IPointerUpReceiver,
                          public Engine::IPointerClickReceiver {
public:
    /// A selectable board item was clicked.
    Engine::CallbackList<BoardItem*> SelectedBoardItemAction;
    /// One drag step of a draggable item, with the pointer's canvas position as (x, y, 0).
    Engine::CallbackList<BoardItem*, Engine::Vector3> DragItemAction;
    /// A drag of a board item has ended; listeners run in the order they were added. The
    /// drag-and-drop handler decides and carries out the drop in its listener and leaves the
    /// decision in the record's Outcome for the listeners after it.
    Engine::CallbackList<DragBoardItemInfo&> DragItemEndAction;
    /// A drop decided as a merge, with the drag's record (its Outcome holds the merge rule's
    /// answer): raised by the drag-and-drop handler, carried out by the merge handler, which adds
    /// itself when created. With no listener, equal items dropped on each other do not merge.
    Engine::CallbackList<DragBoardItemInfo&> MergeDropAction;
    /// A drop of two equal items that cannot merge, as they are at the last level of their type
    /// (the record's Outcome says AtLastLevel): raised by the drag-and-drop handler once it has
    /// placed them as unequal ones; the merge handler tells the player.
    Engine::CallbackList<DragBoardItemInfo&> MergeRefusedAction;
    /// The rule the drag-and-drop handler asks while MergeDropAction has a listener: set by the
    /// merge handler when it adds itself, since the board knows no merge items.
    MergeRule MergeDropRule;

    void OnPointerDown(const Engine::PointerEventData& data) override;
    void OnDrag(const Engine::PointerEventData& data) override;
    void OnPointerUp(const Engine::PointerEventData& data) override;
    void OnPointerClick(const Engine::PointerEventData& data) override;

    /// The board item touched at the last pointer down that is still to be used, or none.
    BoardItem* TouchDownBoardItem() const;
    bool IsDraggingItem() const { return isDraggingItem; }

    /// Raised at every accepted pointer down with the hit object (or none).
    Engine::SceneEvent<Engine::SceneObject*> TouchDownEvent;
    /// Raised on a click with the object of its pointer down.
    Engine::SceneEvent<Engine::SceneObject*> SelectedObjectEvent;

    static void Describe(Engine::ClassBuilder<BoardInputHandler>& c);

private:
    /// The live board item on the hit object of the event, or none.
    static BoardItem* BoardItemUnderPointer(const Engine::PointerEventData& data);
    void ClearTouchedItem();
    /// The touched item is gone (destroyed while held): forget it and any drag of it.
    bool DropDestroyedItem();

    Engine::Ref<Engine::SceneObject> touchDownObject;
    Engine::Ref<BoardItem> touchDownBoardItem;
    bool hasTouchedBoardItem = false;
    bool isDraggingItem = false;
    bool hasDraggedThisSequence = false;

    // The press being followed: its pointer, whether it is still down, and whether its click may
    // still come.
    int pressPointerId = 0;
    bool pressActive = false;
    bool clickPending = false;
};
