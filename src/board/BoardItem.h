#pragma once

#include "board/BoardPosition.h"
#include "board/MoveToTarget.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

/// The common base of everything on the board: tiles and merge items. Holds the item's board
/// coordinate, its lock flag and its mover, answers whether it may be dragged, selected or hold
/// another item, and tells listeners when it is dragged away or destroyed.
///
/// When created, the item adds its relay first to itemDraggedAction and then to destroyedAction,
/// so the relay runs before any later listener: it raises movedOrDestroyedAction with the item
/// (except once the app has begun to quit).
class BoardItem : public Engine::Component {
public:
    /// Raised with the item at every drag step and when it is destroyed (not while the app quits).
    /// Tiles listen here to learn that their occupant has left.
    Engine::CallbackList<BoardItem*> movedOrDestroyedAction;
    /// Raised with the item at every drag step.
    Engine::CallbackList<BoardItem*> itemDraggedAction;
    /// Raised with the item exactly once, when it is destroyed.
    Engine::CallbackList<BoardItem*> destroyedAction;

    virtual bool IsDraggable() const = 0;
    virtual bool IsSelectable() const = 0;
    /// Another item may be placed on this one (true only for a free tile).
    virtual bool CanHoldItem() const = 0;
    /// Shows the lock state.
    virtual void OnLock(bool lockIt) = 0;

    /// Pointer interactions on or off (interactable and blocks-pointer together): with them off,
    /// pointer hits pass through the item to what lies beneath.
    void EnableInteractions(bool enable);
    /// Runs OnItemDragged, then raises itemDraggedAction with the item.
    void ItemDragged();
    /// Places `other` on this item (a tile): runs OnItemDroppedOn.
    void ItemDroppedOn(BoardItem* other);
    void SetToSelected(bool selected);
    /// Sets the lock flag, then runs OnLock.
    void Lock(bool lockIt);
    /// Raises destroyedAction at once (tiles and registries are updated before this returns),
    /// then destroys the item's scene object at the end of the frame, or hands it back to its
    /// keeper then. A second call does nothing.
    void Destroy();
    /// Destroy() has run, or the object is on its way out, or it waits in a pool: the item must
    /// not be used any more.
    bool IsDestroyed() const;

    /// Who takes the item's object back at the end of the frame when it is destroyed, to use it
    /// again (a pool: a component implementing Engine::ObjectKeeper), instead of its being freed.
    /// Everyone who watched or held the item sees it destroyed either way.
    void SetKeeper(Engine::Component* keeper) { this->keeper.Reset(keeper); }
    /// For a pool, once the object is back (with a new identity): the item becomes what a fresh
    /// copy of `original` is - its relay the only listener, unlocked, at original's board
    /// position - and stays destroyed until ReturnToPlay.
    void ResetToOriginal(const BoardItem& original);
    /// A pooled item goes back on the board.
    void ReturnToPlay() { destroyCalled = false; }

    ::MoveToTarget* MoveToTarget() const { return moveToTarget.Get(); }
    /// The item's coordinate on the board; the same record on every call, updated in place.
    ::BoardPosition& BoardPosition() { return cachedBoardPosition; }
    const ::BoardPosition& BoardPosition() const { return cachedBoardPosition; }
    bool IsLocked() const { return isLocked; }
    Engine::CanvasGroup* CanvasGroup() const { return canvasGroup.Get(); }

    /// Describes BoardItem's own scene-set fields; subclasses call it first from their Describe.
    template <class T>
    static void DescribeBoardItem(Engine::ClassBuilder<T>& c) {
        c.Field("canvasGroup", &BoardItem::canvasGroup)
            .Field("moveToTarget", &BoardItem::moveToTarget)
            .Field("cachedBoardPosition", &BoardItem::cachedBoardPosition);
    }

protected:
    void OnCreated() override;
    friend struct GameTestAccess;
    virtual void OnItemDragged() {}
    virtual void OnItemDroppedOn(BoardItem* /*other*/) {}
    virtual void OnSetToSelected(bool selected) = 0;
    void OnAppQuit() override;
    void OnDestroyed() override;

    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    Engine::Ref<::MoveToTarget> moveToTarget;
    ::BoardPosition cachedBoardPosition;

private:
    void Relay();
    void AddRelay();

    bool destroyCalled = false;
    Engine::Ref<Engine::Component> keeper;

protected:
    bool isLocked = false;

private:
    bool appIsQuitting = false;
};
