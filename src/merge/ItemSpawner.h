#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/BoardPosition.h"
#include "data/MergeItemTypeId.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "merge/MergeItemPool.h"

class BoardItem;
class GridManager;
class ItemRowManager;
class MergeItem;

/// Creates every merge item on the board: clones the item template onto a tile (a given one or
/// a random free one), starts its entry from a world position, types it, and tells listeners.
///
/// Items that leave the board (merged, taken by a mission, destroyed) come back to the spawner at
/// the end of the frame and wait in a pool of at most itemPoolSize items; a spawn takes the one
/// that came back last instead of building a new copy (MergeItemPool says what comes back).
/// Whoever watched or held an item sees it destroyed as before: its destroy notification runs,
/// and every reference to it tests as none from the end of that frame.
///
/// When created in the game it checks the item template against the item catalogue and throws
/// Engine::ContentError naming the template and the fault: the variants must match the
/// catalogue's types one to one, and each variant needs a level object per level of its type.
class ItemSpawner : public Engine::Component, public Engine::ObjectKeeper {
public:
    /// Raised with every item the spawner created, after it is placed and typed.
    Engine::CallbackList<MergeItem*> mergeItemSpawnedAction;

    /// Creates an item of the type and level on the tile at toBoardPosition. Returns true and the
    /// item, or false and none: when the board is full (nothing logged), and, with an error in
    /// the log naming what is wrong and nothing created, when the template has no variant of the
    /// type, the type has no such level, the position is off the board or its tile is occupied.
    bool TrySpawnMergeItem(MergeItem*& mergeItem, const MergeItemTypeId& mergeItemTypeId, std::int32_t level,
                           Engine::Vector3 fromPosition, const BoardPosition& toBoardPosition, bool instantlyPlace);
    /// The same on a free tile drawn uniformly with the shared random generator.
    bool TrySpawnMergeItemToRandomPosition(MergeItem*& mergeItem, const MergeItemTypeId& mergeItemTypeId,
                                           std::int32_t level, Engine::Vector3 fromPosition, bool instantlyPlace);

    /// Why an item of this type and level cannot be made from the template, or empty.
    std::string CheckSpawnable(const MergeItemTypeId& mergeItemTypeId, std::int32_t level) const;
    /// Throws Engine::ContentError when the template does not fit the catalogue (see above).
    void ValidateTemplate() const;
    /// Live editing: the item types were read again, so what the spawner gathered of the
    /// template's variants is gathered anew at the next spawn.
    void ContentChanged() const;

    MergeItem* MergeItemOriginal() const { return mergeItemOriginal.Get(); }
    float SpawnEntrySpeed() const { return spawnEntrySpeed; }
    /// The most items the pool keeps: itemPoolSize, or the board's tile count when that is -1.
    std::size_t ItemPoolBound() const;
    /// Items waiting in the pool now.
    std::size_t PooledItemCount() const { return pool.Count(); }

    bool WillKeep(const Engine::SceneObject& object) const override;
    void Keep(Engine::SceneObject& object) override;

    static void Describe(Engine::ClassBuilder<ItemSpawner>& c);

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    static MergeItem& CreateBoardItem(const MergeItem& itemOriginal, Engine::SceneObject* parent);
    /// Clones and places on the tile at toBoardPosition (checked by the caller).
    MergeItem& SpawnItem(const MergeItem& itemOriginal, Engine::Vector3 fromPosition,
                         const BoardPosition& toBoardPosition, bool instantlyPlace);
    std::string TemplateName() const;

    /// What a spawn needs to know of the template's variants, gathered once per template (and
    /// again when the content is read again while the game runs, ContentChanged).
    struct TemplateVariant {
        MergeItemTypeId TypeId;
        std::int32_t TotalLevels = 0;
        std::int32_t LevelObjects = 0;
    };
    const std::vector<TemplateVariant>& TemplateVariants() const;
    /// An item from the pool placed under `row`, or a new copy of the template there.
    MergeItem& MakeItem(const MergeItem& itemOriginal, Engine::SceneObject* row);

    Engine::Ref<MergeItem> mergeItemOriginal;
    Engine::Ref<GridManager> gridManager;
    Engine::Ref<ItemRowManager> itemRowManager;
    Engine::Ref<Engine::SceneObject> parentDrawOnTop;
    /// Speed of the animated entry (fraction of the distance per second).
    float spawnEntrySpeed = 10.0f;
    /// The most items kept for reuse: -1 as many as the board has tiles, 0 none.
    std::int32_t itemPoolSize = -1;

    mutable MergeItemPool pool;
    Engine::Ref<Engine::SceneObject> poolHolder;
    bool toldWhyNotPooled = false;

    mutable std::vector<TemplateVariant> templateVariants;
    mutable Engine::Ref<MergeItem> scannedTemplate;
};
