#pragma once

#include <string>

#include "board/DragBoardItemInfo.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"

class BoardInputHandler;
class ItemSpawner;
class MergeItem;

/// Carries out a merge decided at the end of a drag: two equal items dropped on each other are
/// destroyed and one item of the next level is spawned on the dropped-on item's tile.
///
/// When created it hands the merge rule (MergeHelper) to boardInputHandler and adds its merge step
/// to its MergeDropAction; the drag-and-drop handler, which decides every drop, raises it for the
/// drops that merge. A drop of equal items at the last level of their type is no merge: the
/// handler hears it on MergeRefusedAction and raises mergeRefusedEvent with HighestLevelText (the
/// scene binds it to the info panel).
class MergeHandler : public Engine::Component {
public:
    /// The scene event raised with each item a merge created.
    using MergedNewItemEvent = Engine::SceneEvent<MergeItem*>;
    using StringEvent = Engine::SceneEvent<std::string>;

    /// What the player is told when two items of the last level are dropped on each other.
    static constexpr const char* HighestLevelText = "Highest level reached";

    /// mergedNewItemEvent, for code listeners (tests, tools) through its CodeListeners.
    MergedNewItemEvent& MergedNewItem() { return mergedNewItemEvent; }
    StringEvent& MergeRefused() { return mergeRefusedEvent; }

    static void Describe(Engine::ClassBuilder<MergeHandler>& c);

protected:
    void OnCreated() override;

private:
    void OnMergeDrop(DragBoardItemInfo& info);
    void OnMergeRefused(DragBoardItemInfo& info);

    Engine::Ref<BoardInputHandler> boardInputHandler;
    Engine::Ref<ItemSpawner> itemSpawner;
    /// A particle effect that plays once each time it is shown.
    Engine::Ref<Engine::SceneObject> mergeParticlesObject;
    MergedNewItemEvent mergedNewItemEvent;
    StringEvent mergeRefusedEvent;

    Engine::Subscription mergeDropSubscription;
    Engine::Subscription mergeRefusedSubscription;
};
