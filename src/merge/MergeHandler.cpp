/*
 * Replaces two merged items with their successor when a merging drop is announced. The drop's
 * outcome arrives already decided, so this code reads the type, level and tile from it, destroys
 * both items, asks the spawner for the new one, and then raises the event, sound and particles.
 */
#include "merge/MergeHandler.h"

#include "board/BoardInputHandler.h"
#include "board/BoardItem.h"
#include "board/BoardPosition.h"
#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "merge/MergeResult.h"
#include "sound/GameSounds.h"

void MergeHandler::Describe(Engine::ClassBuilder<MergeHandler>& c) {
    c.Field("boardInputHandler", &MergeHandler::boardInputHandler)
        .Required()
        .Field("itemSpawner", &MergeHandler::itemSpawner)
        .Required()
        .Field("mergeParticlesObject", &MergeHandler::mergeParticlesObject)
        .Field("mergedNewItemEvent", &MergeHandler::mergedNewItemEvent);
}

void MergeHandler::OnCreated() {
    // The subscription is kept in a member because its lifetime governs how long the handler stays
    // registered.
    mergeDropSubscription =
        boardInputHandler->MergeDropAction.Subscribe(Engine::WeakCallback(this, &MergeHandler::OnMergeDrop));
}

void MergeHandler::OnMergeDrop(DragBoardItemInfo& info) {
    const MergeResult& result = info.Outcome.Merge;
    BoardItem* dragged = info.DraggedItem;
    BoardItem* dropped = info.DroppedOnItem;
    if (info.FlaggedAsDestroyed || !result.MergeSuccess || !dragged || !dropped) {
        return;
    }
    // Marks the drop as handled, so a second call with the same info returns at the check above.
    info.FlaggedAsDestroyed = true;
    // The dropped-on item's object lives until the end of the frame, but read it before anyway.
    const Engine::Vector3 worldPosition = dropped->Owner().WorldPosition();
    const BoardPosition target(*result.BoardPosition);
    // Both items must go before the spawn, because TrySpawnMergeItem refuses an occupied tile.
    dragged->Destroy();
    dropped->Destroy();

    MergeItem* created = nullptr;
    if (itemSpawner->TrySpawnMergeItem(created, *result.TypeId, result.Level, worldPosition, target, true)) {
        mergedNewItemEvent.Invoke(created);
        // Higher up the scale for each level: level 1 plays the lowest step.
        Engine::Audio::Play(GameSounds::Merge, result.Level - 1);
    }
    if (Engine::SceneObject* particles = mergeParticlesObject.Get()) {
        particles->SetWorldPosition(worldPosition);
        // Hiding first makes the effect restart even if it is still shown from an earlier merge.
        particles->SetShown(false);
        particles->SetShown(true);
    }
}
