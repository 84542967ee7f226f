/*
 * Funnels taps and drags from the board input handler into one selection path,
 * OnSelectedMergeItem, which informs the scene and then the code listeners. A tap goes straight
 * there, while a drag first passes lastDraggingMergeItem, which holds back repeated steps with the
 * same item. Board items of another type are dropped before either path reaches the selection.
 */
#include "board/ItemSelectedHandler.h"

#include <typeinfo>

#include "board/BoardInputHandler.h"
#include "board/BoardItem.h"
#include "board/DragBoardItemInfo.h"
#include "engine/content/Registry.h"
#include "merge/MergeItem.h"

void ItemSelectedHandler::Describe(Engine::ClassBuilder<ItemSelectedHandler>& c) {
    c.Field("selectedMergeItemEvent", &ItemSelectedHandler::selectedMergeItemEvent)
        .Field("boardInputHandler", &ItemSelectedHandler::boardInputHandler)
        .Required()
        .Operation("OnSelectedMergeItem", &ItemSelectedHandler::OnSelectedMergeItem);
}

void ItemSelectedHandler::OnCreated() {
    BoardInputHandler& input = *boardInputHandler;
    selectedSubscription =
        input.SelectedBoardItemAction.Subscribe(Engine::WeakCallback(this, &ItemSelectedHandler::OnSelectedBoardItem));
    dragSubscription = input.DragItemAction.Subscribe(Engine::WeakCallback(this, &ItemSelectedHandler::OnDragItem));
    dragEndSubscription =
        input.DragItemEndAction.Subscribe(Engine::WeakCallback(this, &ItemSelectedHandler::OnDragItemEnd));
}

MergeItem* ItemSelectedHandler::AsMergeItem(BoardItem* item) {
    // Exactly a merge item: other board items (tiles) select nothing.
    if (!item || typeid(*item) != typeid(MergeItem)) {
        return nullptr;
    }
    // The exact type comparison above is what makes this unchecked downcast valid.
    return static_cast<MergeItem*>(item);
}

void ItemSelectedHandler::OnSelectedBoardItem(BoardItem* item) {
    if (MergeItem* mergeItem = AsMergeItem(item)) {
        OnSelectedMergeItem(mergeItem);
    }
}

void ItemSelectedHandler::OnDragItem(BoardItem* item, Engine::Vector3 /*pointerPosition*/) {
    MergeItem* mergeItem = AsMergeItem(item);
    if (!mergeItem || mergeItem == lastDraggingMergeItem.Get()) {
        return;
    }
    // Stored before the selection is announced, so a listener that asks for LastDraggingMergeItem
    // already gets this item.
    lastDraggingMergeItem.Reset(mergeItem);
    OnSelectedMergeItem(mergeItem);
}

void ItemSelectedHandler::OnDragItemEnd(DragBoardItemInfo& /*info*/) { lastDraggingMergeItem.Reset(); }

void ItemSelectedHandler::OnSelectedMergeItem(MergeItem* mergeItem) {
    // Scene bindings call this directly, without AsMergeItem, so null and destroyed items have to
    // be refused here too.
    if (!mergeItem || mergeItem->IsDestroyed()) {
        return;
    }
    // An item without information skips the scene event but still reaches the code listeners
    // below.
    if (const MergeItemInfo* info = mergeItem->ItemInfo()) {
        selectedMergeItemEvent.Invoke(*info);
    }
    itemSelectedAction.Raise(mergeItem);
}
