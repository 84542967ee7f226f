#pragma once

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
/// When created it adds its merge step to MergeDropAction of boardInputHandler; the drag-and-drop
/// handler, which decides every drop, raises it for the drops that merge.
class MergeHandler : public Engine::Component {
public:
    /// The scene event raised with each item a merge created.
    using MergedNewItemEvent = Engine::SceneEvent<MergeItem*>;

    /// mergedNewItemEvent, for code listeners (tests, tools) through its CodeListeners.
    MergedNewItemEvent& MergedNewItem() { return mergedNewItemEvent; }

    static void Describe(Engine::ClassBuilder<MergeHandler>& c);

protected:
    void OnCreated() override;

private:
    friend struct GameTestAccess;

    void OnMergeDrop(DragBoardItemInfo& info);

    Engine::Ref<BoardInputHandler> boardInputHandler;
    Engine::Ref<ItemSpawner> itemSpawner;
    /// A particle effect that plays once each time it is shown.
    Engine::Ref<Engine::SceneObject> mergeParticlesObject;
    MergedNewItemEvent mergedNewItemEvent;

    Engine::Subscription mergeDropSubscription;
};
