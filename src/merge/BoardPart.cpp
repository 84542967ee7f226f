/*
 * Ties the merge board to the saved game, the state dump, the content check and live editing,
 * handed out together as one GamePart. For a save, Capture turns the live items into a SavedBoard;
 * to restore, Check has to accept that board for the scene before Apply, which relies on it,
 * replaces the scene's items. CheckContent loads the shared item catalogue again and gathers
 * faults from assets and templates, and ShowContent pushes changed records into items already
 * made. The scene's grid, item registry and spawner are the state that saving and restoring share.
 */
#include "merge/BoardPart.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "Zelk/Serialization/ReflectionJson.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "data/MergeItemDataAccessor.h"
#include "data/MergeItemVariantDataAsset.h"
#include "engine/core/World.h"
#include "merge/GridTileStateManager.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemDisplayHelper.h"
#include "merge/MergeItemVariant.h"
#include "merge/MergeItemVariantLevel.h"
#include "merge/PlayerMergeItemsManager.h"
#include "progress/SavePart.h"

using Json = nlohmann::json;
using GameParts::FindInScene;
using GameParts::Quoted;

// The quoted names are the JSON keys of a saved item, so a renamed key no longer matches games
// saved under the old one.
void SavedItem::DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedItem>& c) {
    c.Field("type", &SavedItem::type)
        .Field("level", &SavedItem::level)
        .Field("x", &SavedItem::x)
        .Field("y", &SavedItem::y)
        .Field("locked", &SavedItem::locked);
}

void SavedBoard::DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedBoard>& c) {
    c.Field("width", &SavedBoard::width).Field("height", &SavedBoard::height).Field("items", &SavedBoard::items);
}

namespace {

// ---- the saved game ----

SavedBoard Capture(const Engine::Scene& scene) {
    SavedBoard board;
    const GridManager* grid = GameParts::Find<GridManager>(scene);
    const PlayerMergeItemsManager* registry = GameParts::Find<PlayerMergeItemsManager>(scene);
    if (!grid || !registry) {
        return board;
    }
    board.width = grid->Width();
    board.height = grid->Height();
    const auto& tiles = grid->Tiles();
    std::vector<bool> claimed(tiles.size(), false);
    std::vector<const MergeItem*> items;
    for (const auto& entry : registry->ActiveMergeItems()) {
        if (const MergeItem* item = entry.Get(); item && !item->IsDestroyed()) {
            items.push_back(item);
        }
    }
    // Tiles are numbered row by row: on a board 5 wide, (2, 3) has index 3 * 5 + 2 = 17. A
    // position off the board has no index, so the casts are not made on it.
    auto indexOf = [&](const BoardPosition& position) -> std::optional<std::size_t> {
        if (!grid->Contains(position)) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(position.YCoord()) * static_cast<std::size_t>(grid->Width()) +
               static_cast<std::size_t>(position.XCoord());
    };
    // Items resting on their tile keep it. An item on its way (dragged, or still flying in) takes
    // its own tile if nobody holds it, else the first free one: a save never has two items on one
    // tile.
    std::vector<std::optional<std::size_t>> place(items.size());
    // First pass: an item is at rest when the tile at its own position names it as the occupant.
    // Items that fail this test stay without a place until the second pass.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto index = indexOf(items[i]->BoardPosition());
        if (index && index < tiles.size() && tiles[*index].Get() &&
            tiles[*index]->OccupyingBoardItem() == static_cast<const BoardItem*>(items[i]) && !claimed[*index]) {
            place[i] = index;
            claimed[*index] = true;
        }
    }
    // A tile is free for an item when it exists, no item of this capture has claimed it, and it is
    // empty or held by that same item. Occupancy alone would not do: two items in flight can both
    // see the same empty tile.
    auto freeFor = [&](const MergeItem* item, std::size_t index) {
        const GridTile* tile = tiles[index].Get();
        return tile && !claimed[index] &&
               (!tile->IsOccupied() || tile->OccupyingBoardItem() == static_cast<const BoardItem*>(item));
    };
    // Second pass, in registry order. If two items in flight both have the empty tile (1, 1) as
    // their own on a board 5 wide, the earlier one gets index 6 and the later one searches from
    // index 0 for the first free tile.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (place[i]) {
            continue;
        }
        const auto own = indexOf(items[i]->BoardPosition());
        if (own && *own < tiles.size() && freeFor(items[i], *own)) {
            place[i] = own;
        } else {
            for (std::size_t t = 0; t < tiles.size(); ++t) {
                if (freeFor(items[i], t)) {
                    place[i] = t;
                    break;
                }
            }
        }
        if (place[i]) {
            claimed[*place[i]] = true;
        }
    }
    board.items.reserve(items.size());
    // At least 1, so the division below is not by zero. It undoes the numbering above: index 17
    // with width 5 gives x = 17 % 5 = 2 and y = 17 / 5 = 3.
    const auto width = static_cast<std::size_t>(std::max(grid->Width(), 1));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // With no free tile left the item has no place and is missing from the save.
        if (!place[i]) {
            continue;
        }
        board.items.push_back(SavedItem{items[i]->TypeId().ItemId(), items[i]->Level(),
                                        static_cast<std::int32_t>(*place[i] % width),
                                        static_cast<std::int32_t>(*place[i] / width), items[i]->IsLocked()});
    }
    return board;
}

// Returns the first fault as text, or an empty string when the board fits. The three parts are
// looked for first because the later tests, and Apply after them, use them without a null check.
std::string Check(const SavedBoard& board, const Engine::Scene& scene) {
    const GridManager* grid = GameParts::Find<GridManager>(scene);
    const ItemSpawner* spawner = GameParts::Find<ItemSpawner>(scene);
    if (!grid || !spawner || !GameParts::Find<PlayerMergeItemsManager>(scene)) {
        return "the scene " + Quoted(scene.Name()) +
               " lacks a part of the board it restores (a GridManager, an ItemSpawner and a PlayerMergeItemsManager)";
    }
    // Width and height are compared separately: a 5 x 7 save is refused by a 7 x 5 grid although
    // both have 35 tiles.
    if (board.width != grid->Width() || board.height != grid->Height()) {
        return "its board is " + std::to_string(board.width) + " x " + std::to_string(board.height) +
               " but the game's is " + std::to_string(grid->Width()) + " x " + std::to_string(grid->Height());
    }
    std::set<std::pair<std::int32_t, std::int32_t>> taken;
    for (std::size_t i = 0; i < board.items.size(); ++i) {
        const SavedItem& item = board.items[i];
        const std::string where = "board.items[" + std::to_string(i) + "]";
        if (!MergeItemDataAccessor::FindMergeItemData(MergeItemTypeId(item.type))) {
            return where + " is of the item type " + Quoted(item.type) + ", which the content no longer has";
        }
        if (std::string fault = spawner->CheckSpawnable(MergeItemTypeId(item.type), item.level); !fault.empty()) {
            return where + ": " + fault;
        }
        if (!grid->Contains(BoardPosition(item.x, item.y))) {
            return where + " lies on (" + std::to_string(item.x) + ", " + std::to_string(item.y) + "), off the board";
        }
        // The second member is false when the pair is in the set already, so of two items on (1,
        // 2) the later one is named.
        if (!taken.insert({item.x, item.y}).second) {
            return where + " lies on (" + std::to_string(item.x) + ", " + std::to_string(item.y) +
                   "), which an earlier item holds";
        }
    }
    return {};
}

// Expects Check to have passed for this scene: the parts are dereferenced untested and the saved
// positions are taken to be on the board. The steps run in the order clear, unlock, place, light,
// so that the saved items go onto tiles the starting items have given up.
void Apply(const SavedBoard& board, Engine::Scene& scene) {
    GridManager& grid = *GameParts::Find<GridManager>(scene);
    ItemSpawner& spawner = *GameParts::Find<ItemSpawner>(scene);
    const PlayerMergeItemsManager& registry = *GameParts::Find<PlayerMergeItemsManager>(scene);
    // The scene's start placed its own items: the saved board replaces them whole.
    std::vector<MergeItem*> placed;
    // The pointers are copied before the first Destroy, so the registry's list is not being walked
    // while its items go.
    for (const auto& entry : registry.ActiveMergeItems()) {
        if (MergeItem* item = entry.Get()) {
            placed.push_back(item);
        }
    }
    for (MergeItem* item : placed) {
        item->Destroy();
    }
    // Takes off the locks the starting items left on their tiles; saved items marked as locked set
    // theirs again below.
    for (const auto& tile : grid.Tiles()) {
        if (GridTile* gridTile = tile.Get()) {
            gridTile->Lock(false);
        }
    }
    for (const SavedItem& saved : board.items) {
        const BoardPosition position(saved.x, saved.y);
        MergeItem* item = nullptr;
        // An item the spawner cannot make is passed over, and the rest of the board is still
        // restored.
        if (!spawner.TrySpawnMergeItem(item, MergeItemTypeId(saved.type), saved.level, grid.GetWorldPosition(position),
                                       position, true)) {
            continue;
        }
        if (saved.locked) {
            item->Lock(true);
            grid.GetGridTile(position)->Lock(true);
        }
    }
    // Each placed item lit its tile as a spawn does; a restored board lights none but the
    // selected item's.
    if (GridTileStateManager* highlight = GameParts::Find<GridTileStateManager>(scene)) {
        highlight->ShowSelection();
    }
}

// ---- the state dump ----

Json ItemOf(const MergeItem& item) {
    return Json{{"type", item.TypeId().ItemId()}, {"level", item.Level()}, {"locked", item.IsLocked()}};
}

/// {"width", "height", "tiles": [...]} of the scene's grid.
bool BoardSection(const Engine::Scene& scene, Json& out) {
    const GridManager* grid = FindInScene<GridManager>(scene);
    if (!grid) {
        return false;
    }
    Json tiles = Json::array();
    for (const Engine::Ref<GridTile>& reference : grid->Tiles()) {
        const GridTile* tile = reference.Get();
        if (!tile) {
            // The null holds the missing tile's place, so the tiles after it keep their index in
            // the array.
            tiles.push_back(nullptr);
            continue;
        }
        const auto* item = dynamic_cast<const MergeItem*>(tile->OccupyingBoardItem());
        tiles.push_back(Json{
            {"x", tile->BoardPosition().XCoord()},
            {"y", tile->BoardPosition().YCoord()},
            {"pos", GameParts::PositionOf(tile->Owner())},
            {"occupied", tile->IsOccupied()},
            {"locked", tile->IsLocked()},
            {"highlighted", tile->IsHighlighted()},
            {"item", item ? ItemOf(*item) : Json(nullptr)},
        });
    }
    out = Json{{"width", grid->Width()}, {"height", grid->Height()}, {"tiles", std::move(tiles)}};
    return true;
}

/// The item registry's list, oldest first.
bool RegistrySection(const Engine::Scene& scene, Json& out) {
    const PlayerMergeItemsManager* registry = FindInScene<PlayerMergeItemsManager>(scene);
    if (!registry) {
        return false;
    }
    Json items = Json::array();
    for (const Engine::Ref<MergeItem>& reference : registry->ActiveMergeItems()) {
        if (const MergeItem* item = reference.Get()) {
            Json entry = ItemOf(*item);
            entry["x"] = item->BoardPosition().XCoord();
            entry["y"] = item->BoardPosition().YCoord();
            items.push_back(std::move(entry));
        }
    }
    out = std::move(items);
    return true;
}

// ---- the content ----

/// Every item type has an id of its own, its level count within the catalogue's bounds and a
/// picture for each level.
void CheckItemTypes(const ContentView& content, const ContentItemTypes& types, std::vector<ContentFault>& faults) {
    // Declared comes from the files as written, so a type whose file fails to load does not bring
    // up this fault as well.
    if (types.Declared.empty()) {
        faults.push_back({".", "", "the folder has no item type (no data asset of kind MergeItemVariantDataAsset)"});
    }
    // Maps an id to the first file that uses it. emplace leaves an existing entry alone, so when
    // files a, b and c share an id in that order, b and c are both reported against a. Empty ids
    // are not entered; they get a fault of their own.
    std::map<std::string, std::string> idFiles;
    for (const auto& [file, asset] : content.AssetsOf<MergeItemVariantDataAsset>()) {
        const std::string& id = asset->MergeItemTypeId().ItemId();
        if (id.empty()) {
            faults.push_back({file, "mergeItemTypeId", "the item type has no id"});
        } else if (auto [it, added] = idFiles.emplace(id, file); !added) {
            faults.push_back({file, "mergeItemTypeId", "the id '" + id + "' is taken by " + it->second + " already"});
        }
        const std::int32_t levels = asset->TotalLevels();
        if (levels < MergeItemDataAccessor::MinimumLevels || levels > MergeItemDataAccessor::MaximumLevels) {
            faults.push_back({file, "mergeItemVariantDatas",
                              std::to_string(levels) + " level(s); an item type has " +
                                  std::to_string(MergeItemDataAccessor::MinimumLevels) + " to " +
                                  std::to_string(MergeItemDataAccessor::MaximumLevels)});
        }
        for (std::int32_t level = 0; level < levels; ++level) {
            if (!asset->MergeItemVariantDatas()[static_cast<std::size_t>(level)].Sprite()) {
                faults.push_back({file, "mergeItemVariantDatas[" + std::to_string(level) + "].sprite",
                                  "level " + std::to_string(level) + " of '" + id + "' has no picture"});
            }
        }
    }
}

/// The item template shows each type through a variant with one level object a level.
void CheckItemTemplate(const ContentView& content, const ContentItemTypes& types, std::vector<ContentFault>& faults) {
    const auto items = content.ComponentsOf<MergeItem>(false, true);
    if (items.empty()) {
        return;
    }
    std::set<std::string> shown;
    for (const auto& [file, variant] : content.ComponentsOf<MergeItemVariant>(false, true)) {
        const auto& asset = variant->MergeItemVariantDataAsset();
        if (!asset) {
            faults.push_back({file, ContentView::Where(*variant, "MergeItemVariant", "mergeItemVariantDataAsset"),
                              "the variant names no item type"});
            continue;
        }
        const std::string& id = asset->MergeItemTypeId().ItemId();
        // Entered before the level counts are compared, so a variant with 4 level objects for a
        // type of 5 levels gives the one fault about its count and not a second one saying that no
        // variant shows the type.
        shown.insert(id);
        const std::size_t levels = variant->MergeItemVariantLevels().size();
        if (levels != static_cast<std::size_t>(asset->TotalLevels())) {
            faults.push_back({file, ContentView::Where(*variant, "MergeItemVariant", "mergeItemVariantLevels"),
                              std::to_string(levels) + " level object(s) for the " + std::to_string(asset->TotalLevels()) +
                                  " level(s) of '" + id + "' (run merge-board-tool populate-variants)"});
        }
    }
    // A missing type has no variant to point at, so the fault names the first item found. Types
    // that did not load are not asked for here.
    for (const auto& [id, asset] : types.Loaded) {
        if (!shown.count(id)) {
            faults.push_back({items.front().first, "object '" + items.front().second->Owner().Path() + "'",
                              "no MergeItemVariant shows the item type '" + id + "' (" + asset->Path() +
                                  "); add one with merge-board-tool populate-variants"});
        }
    }
}

std::vector<ContentFault> CheckContent(const ContentView& content) {
    // The catalogue, which the other parts' checks and the scenes' components ask. Its faults
    // (level counts, pictures, ids taken twice) are found per asset below, all of them rather than
    // the first.
    try {
        // The static lookups, such as FindMergeItemData, read what this loads, so the check has an
        // effect that outlasts it.
        MergeItemDataAccessor::Initialize();
    } catch (const std::exception&) {
    }
    const ContentItemTypes types = ItemTypesOf(content);
    std::vector<ContentFault> faults;
    CheckItemTypes(content, types, faults);
    CheckItemTemplate(content, types, faults);
    return faults;
}

// ---- live editing ----

/// Every level object of every variant at or under `root` shows its level's picture again (the
/// record's sprite, size and angle), and every typed item takes its record anew (name, value).
void ShowItemsOf(Engine::SceneObject& root) {
    for (MergeItemVariant* variant : root.GetComponentsInChildren<MergeItemVariant>(true)) {
        const auto& asset = variant->MergeItemVariantDataAsset();
        if (!asset) {
            continue;
        }
        const auto& records = asset->MergeItemVariantDatas();
        const auto& levels = variant->MergeItemVariantLevels();
        // Stops at the shorter list: with 5 level objects and 4 records, objects 0 to 3 are
        // redrawn and the last keeps what it showed.
        for (std::size_t i = 0; i < levels.size() && i < records.size(); ++i) {
            if (MergeItemVariantLevel* level = levels[i].Get()) {
                MergeItemDisplayHelper::PrepareDisplayedSprite(level->RectTransform(), level->Image(), records[i]);
            }
        }
    }
    for (MergeItem* item : root.GetComponentsInChildren<MergeItem>(true)) {
        // Type and level stay as they are; setting them again is what makes the item take its
        // record anew. Without ItemInfo there is no record to renew.
        if (item->ItemInfo() && !item->IsDestroyed()) {
            item->SetTypeAndLevel(item->TypeId(), item->Level());
        }
    }
}

/// The item types changed: the items on the board, those waiting in the pool and the item
/// template show the new pictures, names and values (the info panel follows in its own part).
void ShowContent(Engine::Scene& scene) {
    ItemSpawner* spawner = GameParts::Find<ItemSpawner>(scene);
    if (spawner) {
        spawner->ContentChanged();
        if (MergeItem* original = spawner->MergeItemOriginal()) {
            ShowItemsOf(original->Owner());
        }
    }
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        ShowItemsOf(scene.Root(i));
    }
    if (const Engine::World* world = scene.OwnerWorld()) {
        const Engine::Scene& storage = world->StorageScene();
        for (std::size_t i = 0; i < storage.RootCount(); ++i) {
            ShowItemsOf(storage.Root(i));
        }
    }
}

}  // namespace

// Builds two views of the item types that can differ: those that loaded, and those that the files
// declare. The loaded ones are pointers borrowed from the content's assets, so they must not be
// used once those are gone.
ContentItemTypes ItemTypesOf(const ContentView& content) {
    ContentItemTypes types;
    for (const auto& [file, asset] : content.AssetsOf<MergeItemVariantDataAsset>()) {
        if (const std::string& id = asset->MergeItemTypeId().ItemId(); !id.empty()) {
            types.Loaded.emplace(id, asset.get());
        }
    }
    // From the files as written, so a type whose file does not load still counts as declared.
    for (const auto& [relative, path] : content.Files()) {
        const Json* json = content.FileJson(relative);
        // The default is a null Json rather than a string, so a kind that is missing or not text
        // simply compares unequal. With a string default, value would throw on a kind of another
        // type.
        if (!json || !json->is_object() || json->value("kind", Json()) != "MergeItemVariantDataAsset") {
            continue;
        }
        // The file is walked by hand through fields, mergeItemTypeId and itemId, with the JSON
        // type tested at each step, since a file that does not load may have any shape. One that
        // falls short is passed over here without a fault.
        const auto fields = json->find("fields");
        if (fields == json->end() || !fields->is_object()) {
            continue;
        }
        const auto typeId = fields->find("mergeItemTypeId");
        if (typeId == fields->end() || !typeId->is_object()) {
            continue;
        }
        // An empty itemId is entered too, whereas Loaded leaves empty ids out.
        if (const auto itemId = typeId->find("itemId"); itemId != typeId->end() && itemId->is_string()) {
            types.Declared.insert(itemId->get<std::string>());
        }
    }
    return types;
}

// The name 'board' is used both for the saved part and for a dump section, so renaming one does
// not rename the other. The members are given by name, and C++ wants them in the order GamePart
// declares them.
GamePart BoardPart() {
    return GamePart{
        .Name = "board",
        .Save = {MakeSavePart<SavedBoard>("board", &Capture, &Check, &Apply)},
        .Dump = {{"board", &BoardSection}, {"registry", &RegistrySection}},
        .CheckContent = &CheckContent,
        .ShowContent = &ShowContent,
    };
}
