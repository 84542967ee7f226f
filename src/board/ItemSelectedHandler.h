#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneEvent.h"
#include "merge/MergeItemInfo.h"

class BoardInputHandler;
class BoardItem;
class DragBoardItemInfo;
class MergeItem;

/// Decides which merge item is selected: a tapped one, or a dragged one at its drag's first step.
/// Announces it to the scene (selectedMergeItemEvent, with the item's information, for the info
/// panel) and to code (itemSelectedAction).
///
/// When created it adds its listeners to boardInputHandler's SelectedBoardItemAction, then
/// DragItemAction, then DragItemEndAction. The remembered dragged item is forgotten at the end of
/// every drag, so each drag selects its item once, also the same item dragged again after a tap
/// on another.
class ItemSelectedHandler : public Engine::Component {
public:
    using SelectedMergeItemEvent = Engine::SceneEvent<MergeItemInfo>;

    /// Raised with each selected item (a field from the start, so listeners can join any time).
    Engine::CallbackList<MergeItem*> itemSelectedAction;

    /// Selects the item: raises selectedMergeItemEvent with its information, then
    /// itemSelectedAction. Also bound in the scene (the merge handler's mergedNewItemEvent).
    void OnSelectedMergeItem(MergeItem* mergeItem);

    SelectedMergeItemEvent& SelectedMergeItem() { return selectedMergeItemEvent; }
    MergeItem* LastDraggingMergeItem() const { return lastDraggingMergeItem.Get(); }

    static void Describe(Engine::ClassBuilder<ItemSelectedHandler>& c);

protected:
    void OnCreated() override;

private:
    static MergeItem* AsMergeItem(BoardItem* item);
    void OnSelectedBoardItem(BoardItem* item);
    void OnDragItem(BoardItem* item, Engine::Vector3 pointerPosition);
    void OnDragItemEnd(DragBoardItemInfo& info);

    SelectedMergeItemEvent selectedMergeItemEvent;
    Engine::Ref<BoardInputHandler> boardInputHandler;
    Engine::Ref<MergeItem> lastDraggingMergeItem;

    Engine::Subscription selectedSubscription;
    Engine::Subscription dragSubscription;
    Engine::Subscription dragEndSubscription;
};
