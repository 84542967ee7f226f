/*
 * Turns a request for an item type and level into a placed, typed item on a board tile. A spawn
 * runs its checks first, so a refused request leaves the board untouched, then takes an item from
 * the pool or copies the template, positions it, registers it with its tile, sets its type and
 * finally tells listeners. Items come back through WillKeep and Keep, which feed the same pool
 * that MakeItem draws from. The checks read a cached summary of the template's variants, dropped
 * when the template or the content changes.
 */
#include "merge/ItemSpawner.h"

#include <exception>
#include <stdexcept>
#include <vector>

#include "board/GridManager.h"
#include "board/GridTile.h"
#include "board/ItemRowManager.h"
#include "board/MoveToTarget.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/Templates.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/Wiring.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemVariant.h"

void ItemSpawner::Describe(Engine::ClassBuilder<ItemSpawner>& c) {
    c.Field("mergeItemOriginal", &ItemSpawner::mergeItemOriginal)
        .Required()
        .Field("gridManager", &ItemSpawner::gridManager)
        .Required()
        .Field("itemRowManager", &ItemSpawner::itemRowManager)
        .Required()
        .Field("parentDrawOnTop", &ItemSpawner::parentDrawOnTop)
        .Field("spawnEntrySpeed", &ItemSpawner::spawnEntrySpeed)
        .Field("itemPoolSize", &ItemSpawner::itemPoolSize);
}

void ItemSpawner::OnCreated() {
    // -1 is the one negative size with a meaning, so -2 and below stop creation here.
    // ItemPoolBound would otherwise treat them like -1.
    if (itemPoolSize < -1) {
        throw Engine::ContentError("ItemSpawner on '" + Owner().Path() + "': itemPoolSize is " +
                                   std::to_string(itemPoolSize) +
                                   "; it must be -1 (as many as the board has tiles), 0 (no pool) or more");
    }
    ValidateTemplate();
}

void ItemSpawner::OnDestroyed() {
    // The pool lets go of its items before the object they are parented to is destroyed. The
    // holder is none when nothing was ever kept.
    pool.Clear();
    if (Engine::SceneObject* holder = poolHolder.Get()) {
        holder->Destroy();
    }
}

std::size_t ItemSpawner::ItemPoolBound() const {
    // A size of 0 or more is the bound itself. With -1 the bound follows the grid, so a board of
    // 63 tiles gives 63, and a missing grid gives 0.
    if (itemPoolSize >= 0) {
        return static_cast<std::size_t>(itemPoolSize);
    }
    const GridManager* grid = gridManager.Get();
    return grid ? grid->Tiles().size() : 0;
}

bool ItemSpawner::WillKeep(const Engine::SceneObject& object) const {
    // The pool is told the current template before it judges the object, here and in MakeItem, so
    // both decisions rest on the same template.
    pool.UseTemplate(mergeItemOriginal.Get());
    return pool.WillKeep(object, ItemPoolBound());
}

void ItemSpawner::Keep(Engine::SceneObject& object) {
    Engine::SceneObject* holder = poolHolder.Get();
    // The holder is made when the first item is kept, and made again if the reference has since
    // become none.
    if (!holder) {
        // Out of the scene, so nothing kept there is drawn, hit, dumped or found by a search of
        // the scene; hidden, so its components count as inactive.
        Engine::Scene& storage = Owner().OwnerScene().OwnerWorld()->StorageScene();
        holder = &storage.CreateObject("ItemPool(" + Owner().Path() + ")");
        holder->SetShown(false);
        poolHolder.Reset(holder);
    }
    pool.Keep(object, *holder);
}

MergeItem& ItemSpawner::MakeItem(const MergeItem& itemOriginal, Engine::SceneObject* row) {
    pool.UseTemplate(mergeItemOriginal.Get());
    // Pooled items stand in for copies of the spawner's own template, so a request to copy another
    // original goes straight to a fresh build.
    if (&itemOriginal == mergeItemOriginal.Get()) {
        if (MergeItem* reused = pool.Take()) {
            reused->ReturnToPlay();
            // Under the row as a fresh copy would be made there: the template's local transform,
            // the last child, shown (unless the template is stored hidden).
            reused->Owner().SetParent(row, false);
            // The early return skips SetKeeper and SetItemTemplate below, which run once, when a
            // copy is first built.
            return *reused;
        }
    }
    // The reason is logged once per spawner, since this branch runs on each spawn that finds no
    // pooled item. The flag is not cleared, so a later, different reason stays unlogged.
    if (!toldWhyNotPooled && !pool.WhyNotPooled().empty() && mergeItemOriginal) {
        toldWhyNotPooled = true;
        Engine::Log::Info("ItemSpawner on '" + Owner().Path() + "': items of the item template " + TemplateName() +
                          " are built afresh for every spawn: " + pool.WhyNotPooled());
    }
    MergeItem& made = CreateBoardItem(itemOriginal, row);
    // The keeper is what links the item back to WillKeep and Keep here; without it a destroyed
    // item would not be offered to this spawner's pool.
    made.SetKeeper(this);
    made.SetItemTemplate(mergeItemOriginal.Get());
    return made;
}

std::string ItemSpawner::TemplateName() const {
    const MergeItem* original = mergeItemOriginal.Get();
    if (!original) {
        return "(none)";
    }
    // A template loaded from a resource is named by its file, which is what an author has to open.
    // Otherwise the object's own path is given.
    const std::string path = Engine::Resources::TemplatePathOf(original->Owner());
    if (!path.empty()) {
        return "'" + path + ".template.json'";
    }
    return "'" + original->Owner().Path() + "'";
}

void ItemSpawner::ValidateTemplate() const {
    const MergeItem* original = mergeItemOriginal.Get();
    const std::string where = "item template " + TemplateName();
    // Every item is a copy of it: its own wiring, hidden variants and levels too, is checked now.
    Engine::CheckWiring(original->Owner(), where);
    // The hierarchy as it is now, and the spawns' summary of it taken afresh.
    const auto variants = original->Owner().GetComponentsInChildren<MergeItemVariant>(true);
    scannedTemplate.Reset();
    const auto& types = MergeItemDataAccessor::MergeItemTypes();
    // Counts run parallel to types: variantsPerType[i] is how many variants show types[i]. The
    // first loop catches counts above one, the last loop counts of zero.
    std::vector<int> variantsPerType(types.size(), 0);
    for (const MergeItemVariant* variant : variants) {
        const auto& asset = variant->MergeItemVariantDataAsset();
        if (!asset) {
            throw Engine::ContentError(where + ": variant '" + variant->Owner().Name() +
                                       "' has no mergeItemVariantDataAsset");
        }
        // A linear search that needs just equality of type ids. Ending with index equal to
        // types.size() means the catalogue lacks the type, so index is valid for the lines after
        // the check.
        std::size_t index = 0;
        while (index < types.size() && !(types[index] == asset->MergeItemTypeId())) {
            ++index;
        }
        if (index == types.size()) {
            throw Engine::ContentError(where + ": variant '" + variant->Owner().Name() + "' shows type '" +
                                       asset->MergeItemTypeId().ItemId() + "', which the item catalogue does not hold");
        }
        // MergeItem::SetTypeAndLevel shows each variant that matches the type, so two variants of
        // one type would appear together on one item.
        if (++variantsPerType[index] > 1) {
            throw Engine::ContentError(where + ": more than one variant shows type '" + types[index].ItemId() + "'");
        }
        const auto& catalogued = MergeItemDataAccessor::GetMergeItemData(types[index]);
        // A variant's direct children are its level objects. A type with 8 levels needs at least 8
        // children; extra ones are accepted.
        const auto children = static_cast<std::int32_t>(variant->Owner().ChildCount());
        if (children < catalogued.TotalLevels()) {
            throw Engine::ContentError(where + ": variant '" + variant->Owner().Name() + "' of type '" +
                                       types[index].ItemId() + "' has " + std::to_string(children) +
                                       " level objects but the type has " + std::to_string(catalogued.TotalLevels()) +
                                       " levels");
        }
    }
    // The loop above proves that each variant has a catalogued type. This one proves the reverse,
    // so a type added to the catalogue without a variant is found at creation, not at its first
    // spawn.
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (variantsPerType[i] == 0) {
            throw Engine::ContentError(where + ": no variant shows type '" + types[i].ItemId() + "' (its data asset is '" +
                                       MergeItemDataAccessor::GetMergeItemData(types[i]).Path() + ".asset.json')");
        }
    }
}

const std::vector<ItemSpawner::TemplateVariant>& ItemSpawner::TemplateVariants() const {
    const MergeItem* original = mergeItemOriginal.Get();
    // The summary is reused while the template is the one last scanned. A missing template empties
    // it, so CheckSpawnable then reports that no variant exists.
    if (original != scannedTemplate.Get() || !original) {
        templateVariants.clear();
        scannedTemplate.Reset(const_cast<MergeItem*>(original));
        if (original) {
            for (const MergeItemVariant* variant : original->Owner().GetComponentsInChildren<MergeItemVariant>(true)) {
                // Variants without a data asset are skipped here because they have no type to
                // match; ValidateTemplate is where they raise an error.
                if (const auto& asset = variant->MergeItemVariantDataAsset()) {
                    templateVariants.push_back(TemplateVariant{asset->MergeItemTypeId(), asset->TotalLevels(),
                                                               static_cast<std::int32_t>(variant->Owner().ChildCount())});
                }
            }
        }
    }
    return templateVariants;
}

void ItemSpawner::ContentChanged() const {
    templateVariants.clear();
    // Clearing the list alone would leave an empty summary that looks current. Resetting the
    // reference is what makes TemplateVariants scan again.
    scannedTemplate.Reset();
}

std::string ItemSpawner::CheckSpawnable(const MergeItemTypeId& mergeItemTypeId, std::int32_t level) const {
    auto cannot = [&](const std::string& why) {
        return "Cannot spawn an item of type '" + mergeItemTypeId.ItemId() + "' at level " + std::to_string(level) +
               ": " + why;
    };
    for (const TemplateVariant& variant : TemplateVariants()) {
        if (!(variant.TypeId == mergeItemTypeId)) {
            continue;
        }
        // With TotalLevels 5 and LevelObjects 4, level 5 fails here as no such level, while level
        // 4 passes here and fails the next check for want of an object to show.
        if (level < 0 || level >= variant.TotalLevels) {
            return cannot("the type has levels 0 to " + std::to_string(variant.TotalLevels - 1));
        }
        if (level >= variant.LevelObjects) {
            return cannot("its variant in the item template has no level object " + std::to_string(level));
        }
        return {};
    }
    return cannot("the item template " + TemplateName() + " has no variant of that type");
}

MergeItem& ItemSpawner::CreateBoardItem(const MergeItem& itemOriginal, Engine::SceneObject* parent) {
    return Engine::Instantiate(itemOriginal, parent);
}

MergeItem& ItemSpawner::SpawnItem(const MergeItem& itemOriginal, Engine::Vector3 fromPosition,
                                  const BoardPosition& toBoardPosition, bool instantlyPlace) {
    GridManager& grid = *gridManager;
    const BoardPosition position(toBoardPosition);

    const auto& rows = itemRowManager->ItemRows();
    // The board's y coordinate picks the row object the item is parented to. The check comes
    // before MakeItem, so a failure here has nothing to undo.
    if (position.YCoord() < 0 || position.YCoord() >= static_cast<std::int32_t>(rows.size()) ||
        !rows[static_cast<std::size_t>(position.YCoord())]) {
        throw std::logic_error("ItemSpawner: no item row for board row " + std::to_string(position.YCoord()) +
                               " (the item row manager has " + std::to_string(rows.size()) +
                               "; it must be created before anything spawns items)");
    }
    Engine::SceneObject* row = rows[static_cast<std::size_t>(position.YCoord())].Get();
    GridTile* tile = grid.GetGridTile(position);

    MergeItem& clone = MakeItem(itemOriginal, row);
    // Held as a reference, not a pointer, so the catch block can tell whether the item still
    // exists.
    Engine::Ref<MergeItem> made(&clone);
    try {
        // A template stored hidden still gives shown items, with their components created.
        if (!clone.Owner().IsShownSelf()) {
            clone.Owner().SetShown(true);
        }
        // The start point is set in world space after parenting, so the row's own transform does
        // not shift it, and before the mover runs, so an animated entry begins there.
        clone.Owner().SetWorldPosition(fromPosition);
        ::MoveToTarget* mover = clone.MoveToTarget();
        if (!mover) {
            throw std::logic_error("the item template " + TemplateName() + " has no mover (moveToTarget)");
        }
        const Engine::Vector3 target = grid.GetWorldPosition(position);
        if (instantlyPlace) {
            mover->MoveInstant(target, row);
        } else {
            mover->Move(target, spawnEntrySpeed, parentDrawOnTop.Get(), row);
        }
        // The tile takes the item first, then the item copies the tile's position, so the two
        // agree on where it lies.
        tile->ItemDroppedOn(&clone);
        clone.BoardPosition().SetPosition(tile->BoardPosition());
    } catch (...) {
        // No half-made item stays on the board.
        if (MergeItem* item = made.Get()) {
            item->Destroy();
        }
        throw;
    }
    return clone;
}

bool ItemSpawner::TrySpawnMergeItem(MergeItem*& mergeItem, const MergeItemTypeId& mergeItemTypeId, std::int32_t level,
                                    Engine::Vector3 fromPosition, const BoardPosition& toBoardPosition,
                                    bool instantlyPlace) {
    mergeItem = nullptr;
    GridManager* grid = gridManager.Get();
    if (grid->IsBoardFull()) {
        return false;
    }
    // Everything is checked before anything is cloned.
    std::string problem = CheckSpawnable(mergeItemTypeId, level);
    // Each later check runs only if the earlier ones passed. The bounds test must precede
    // GetGridTile below, whose result is dereferenced.
    if (problem.empty() && !grid->Contains(toBoardPosition)) {
        problem = "Cannot spawn an item of type '" + mergeItemTypeId.ItemId() + "' at level " + std::to_string(level) +
                  ": tile " + toBoardPosition.ToString() + " is off the " + std::to_string(grid->Width()) + " x " +
                  std::to_string(grid->Height()) + " board";
    }
    if (problem.empty() && !grid->GetGridTile(toBoardPosition)->CanHoldItem()) {
        problem = "Cannot spawn an item of type '" + mergeItemTypeId.ItemId() + "' at level " + std::to_string(level) +
                  ": tile " + toBoardPosition.ToString() + " is occupied";
    }
    if (!problem.empty()) {
        Engine::Log::Error(problem);
        return false;
    }

    MergeItem* item = nullptr;
    try {
        item = &SpawnItem(*mergeItemOriginal, fromPosition, toBoardPosition, instantlyPlace);
        item->SetTypeAndLevel(mergeItemTypeId, level);
    } catch (const std::exception& error) {
        // item is still null when SpawnItem threw, as that method cleans up after itself. It is
        // set when SetTypeAndLevel threw, and the placed but untyped item must then be removed.
        if (item) {
            item->Destroy();
        }
        Engine::Log::Error("Cannot spawn an item of type '" + mergeItemTypeId.ItemId() + "' at level " +
                           std::to_string(level) + ": " + error.what());
        return false;
    }
    // The output is set before listeners run, and the call is outside the try block, so an
    // exception from a listener is not reported as a failed spawn.
    mergeItem = item;
    mergeItemSpawnedAction.Raise(item);
    return true;
}

bool ItemSpawner::TrySpawnMergeItemToRandomPosition(MergeItem*& mergeItem, const MergeItemTypeId& mergeItemTypeId,
                                                    std::int32_t level, Engine::Vector3 fromPosition,
                                                    bool instantlyPlace) {
    mergeItem = nullptr;
    GridManager* grid = gridManager.Get();
    if (grid->IsBoardFull()) {
        return false;
    }
    std::vector<const GridTile*> candidates;
    for (const auto& tile : grid->Tiles()) {
        if (tile && tile->CanHoldItem()) {
            candidates.push_back(tile.Get());
        }
    }
    // The draw comes before the type and level are checked, so a request refused for those still
    // advances the shared generator.
    const int index = Engine::Random::Range(0, static_cast<int>(candidates.size()));
    const BoardPosition position(candidates[static_cast<std::size_t>(index)]->BoardPosition());
    // The chosen tile goes through the full set of checks again, so logging and failure behave as
    // for a given tile.
    return TrySpawnMergeItem(mergeItem, mergeItemTypeId, level, fromPosition, position, instantlyPlace);
}
