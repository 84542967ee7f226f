#include "board/GameTestSupport.h"

#include <gtest/gtest.h>

#include <set>

#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Resources.h"
#include "game/GameRegistration.h"

namespace GameTests {

std::string Svg(int width, int height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><rect width=\"10\" height=\"10\"/></svg>";
}

std::string GameContent::TypeName(std::size_t index) {
    static const std::vector<std::string> names = {"shell", "leaf", "gem", "star", "flower", "cloud"};
    return names.at(index);
}

void GameContent::WriteItemType(const std::string& id, int levels, const std::string& resource) const {
    std::string records;
    for (int level = 0; level < levels; ++level) {
        const std::string sprite = "items/" + id + "_" + std::to_string(level);
        Write(sprite + ".svg", Svg(64, 32));
        records += std::string(level ? ", " : "") + "{\"value\": " + std::to_string(level * 10 + 1) +
                   ", \"sprite\": {\"asset\": \"" + sprite + "\"}, \"displayAngle\": " + std::to_string(level * 5) +
                   ", \"description\": \"" + id + " " + std::to_string(level) + "\"}";
    }
    Write("data/" + id + ".asset.json", "{\"kind\": \"MergeItemVariantDataAsset\", \"fields\": {\"mergeItemTypeId\": "
                                        "{\"itemId\": \"" + id + "\"}, \"itemPlayerResourceType\": \"" + resource +
                                        "\", \"mergeItemVariantDatas\": [" + records + "]}}");
}

GameContent::GameContent(std::vector<int> levels) {
    RegisterGameClasses();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        WriteItemType(TypeName(i), levels[i]);
    }
    for (const char* icon : {"xp", "gold", "gems", "energy"}) {
        Write(std::string("icons/") + icon + ".svg", Svg(32, 32));
    }
    Write("PlayerResourceDataAsset.asset.json", R"({"kind": "PlayerResourceDataAsset", "fields": {"playerResourceDatas": [
        {"playerResourceType": "Gems", "sprite": {"asset": "icons/gems"}},
        {"playerResourceType": "XP", "sprite": {"asset": "icons/xp"}},
        {"playerResourceType": "Gold", "sprite": {"asset": "icons/gold"}},
        {"playerResourceType": "Energy", "sprite": {"asset": "icons/energy"}}]}})");
    Write("prefab_merge_item_variant_level.template.json", R"({"objects": [
        {"id": 1, "name": "Level", "size": [80, 80], "components": [
            {"id": 2, "class": "MergeItemVariantLevel",
             "fields": {"yOffset": 4, "rectTransform": {"object": 1}, "image": {"component": 4}}}],
         "children": [{"id": 3, "name": "Picture", "components": [{"id": 4, "class": "Image"}]}]}]})");
    Engine::Resources::SetRoot(dir_.Path());
    if (!levels.empty()) {
        MergeItemDataAccessor::Initialize();
    }
    PlayerResourceDataAccessor::Initialize();
}

GameContent::~GameContent() { Engine::Resources::SetRoot({}); }

namespace {

/// A hidden object: its components are created only when it is shown.
Engine::SceneObject& Hidden(Engine::World& world, const std::string& name, Engine::SceneObject* parent = nullptr) {
    Engine::SceneObject& object = world.CreateObject(name, parent);
    object.SetShown(false);
    return object;
}

}  // namespace

GameBoard::GameBoard(const Options& options) {
    RegisterGameClasses();  // the fields below are set through the classes' field tables
    Engine::SceneObject& templates = Hidden(world, "Templates");

    // The tile template: its rect sets the cell size; three looks beneath it.
    Engine::SceneObject& tileObject = world.CreateObject("TileTemplate", &templates);
    tileObject.SetSize({100.0f, 100.0f});
    tileObject.AddComponent<Engine::Image>();
    auto* tileGroup = tileObject.AddComponent<Engine::CanvasGroup>();
    tileTemplate = tileObject.AddComponent<GridTile>();
    Engine::SceneObject& locked = world.CreateObject("Locked", &tileObject);
    locked.SetShown(false);
    Engine::SceneObject& notLocked = world.CreateObject("NotLocked", &tileObject);
    Engine::SceneObject& selected = world.CreateObject("Selected", &tileObject);
    selected.SetShown(false);
    TestSupport::SetFields(*tileTemplate, "canvasGroup", tileGroup, "rectTransform", &tileObject, "lockedObject",
                           &locked, "notLockedObject", &notLocked, "selectedObject", &selected);

    Engine::SceneObject& rowObject = world.CreateObject("RowTemplate", &templates);
    rowTemplate = rowObject.AddComponent<GridRow>();
    TestSupport::SetField(*rowTemplate, "tileParent", &world.CreateObject("Tiles", &rowObject));
    Engine::SceneObject& itemRowTemplate = world.CreateObject("ItemRowTemplate", &templates);

    // The item template: one variant per catalogue type, one level object per level.
    Engine::SceneObject& itemObject = world.CreateObject("ItemTemplate", &templates);
    itemObject.AddComponent<Engine::Image>();
    auto* itemGroup = itemObject.AddComponent<Engine::CanvasGroup>();
    auto* itemMover = itemObject.AddComponent<MoveToTarget>();
    itemTemplate = itemObject.AddComponent<MergeItem>();
    TestSupport::SetFields(*itemTemplate, "canvasGroup", itemGroup, "moveToTarget", itemMover);
    Engine::SceneObject& looks = world.CreateObject("Looks", &itemObject);
    for (const MergeItemTypeId& type : MergeItemDataAccessor::MergeItemTypes()) {
        Engine::SceneObject& variantObject = world.CreateObject("Variant(" + type.ItemId() + ")", &looks);
        variantObject.SetShown(false);
        auto* variant = variantObject.AddComponent<MergeItemVariant>();
        const auto& asset = MergeItemDataAccessor::GetMergeItemData(type);
        TestSupport::SetField(*variant, "mergeItemVariantDataAsset",
                              Engine::Resources::Load<MergeItemVariantDataAsset>(asset.Path()));
        for (int level = 0; level < asset.TotalLevels(); ++level) {
            Engine::SceneObject& levelObject = world.CreateObject("lvl(" + std::to_string(level) + ")", &variantObject);
            levelObject.SetShown(false);
            levelObject.AddComponent<Engine::Image>()->SetTakesPointerHits(false);
        }
    }

    // The board: input on the root, rows under the grid parent, items under their item rows.
    boardRoot = &Hidden(world, "Board");
    input = boardRoot->AddComponent<BoardInputHandler>();
    gridParent = &world.CreateObject("Grid", boardRoot);
    itemRowParent = &world.CreateObject("ItemRows", boardRoot);
    draggingParent = &world.CreateObject("Dragging", boardRoot);
    onTopParent = &world.CreateObject("OnTop", boardRoot);
    particles = &world.CreateObject("Particles", boardRoot);
    particles->SetShown(false);

    grid = gridParent->AddComponent<GridManager>();
    TestSupport::SetFields(*grid, "tileOriginal", tileTemplate, "gridRowOriginal", rowTemplate, "gridParent", gridParent,
                           "width", options.width, "height", options.height);
    grid->CreateGrid();

    // Creation order is component order on this object: rows, spawner, then the two drag-end
    // listeners in the chosen order, then the registry (which places the starting items).
    Engine::SceneObject& managers = world.CreateObject("Managers", boardRoot);
    itemRows = managers.AddComponent<ItemRowManager>();
    TestSupport::SetFields(*itemRows, "gridManager", grid, "itemRowParent", itemRowParent, "itemRowOriginal",
                           &itemRowTemplate);
    spawner = managers.AddComponent<ItemSpawner>();
    TestSupport::SetFields(*spawner, "mergeItemOriginal", itemTemplate, "gridManager", grid, "itemRowManager", itemRows,
                           "parentDrawOnTop", onTopParent, "spawnEntrySpeed", options.spawnEntrySpeed);
    auto addMerge = [&] {
        mergeHandler = managers.AddComponent<MergeHandler>();
        TestSupport::SetFields(*mergeHandler, "boardInputHandler", input, "itemSpawner", spawner,
                               "mergeParticlesObject", particles);
    };
    auto addDrag = [&] {
        dragHandler = managers.AddComponent<DraggableItemHandler>();
        TestSupport::SetFields(*dragHandler, "boardInputHandler", input, "dragMoveSpeed", options.dragMoveSpeed,
                               "snapToSlotSpeed", options.snapToSlotSpeed, "gridManager", grid, "itemRowManager",
                               itemRows, "draggingParent", draggingParent);
    };
    if (options.mergeHandlerFirst) {
        addMerge();
        addDrag();
    } else {
        addDrag();
        addMerge();
    }
    registry = managers.AddComponent<PlayerMergeItemsManager>();
    TestSupport::SetFields(*registry, "itemSpawner", spawner, "gridManager", grid, "totalFirstPlayLockedItems",
                           options.lockedItems);

    boardRoot->SetShown(true);
}

MergeItem& GameBoard::Spawn(const std::string& type, int level, int x, int y, bool locked) {
    MergeItem* item = nullptr;
    const bool spawned = spawner->TrySpawnMergeItem(item, MergeItemTypeId(type), level, Engine::Vector3{},
                                                    BoardPosition(x, y), true);
    EXPECT_TRUE(spawned) << "spawning " << type << " " << level << " at (" << x << "," << y << ")";
    if (!item) {
        throw std::runtime_error("spawn failed");
    }
    if (locked) {
        item->Lock(true);
        Tile(x, y).Lock(true);
    }
    return *item;
}

namespace {

Engine::PointerEventData Event(Engine::SceneObject* hit, Engine::Vector2 position, int pointerId) {
    Engine::PointerEventData data;
    data.pointerId = pointerId;
    data.position = position;
    data.hitObject.Reset(hit);
    return data;
}

Engine::Vector2 PositionOf(const Engine::SceneObject* object) {
    if (!object) {
        return {5000.0f, 5000.0f};
    }
    const Engine::Vector3 world = object->WorldPosition();
    return {world.x, world.y};
}

}  // namespace

void GameBoard::Down(Engine::SceneObject* hit, int pointerId) {
    input->OnPointerDown(Event(hit, PositionOf(hit), pointerId));
}

void GameBoard::DragTo(Engine::SceneObject* hit, Engine::Vector2 position, int pointerId) {
    auto data = Event(hit, position, pointerId);
    data.dragging = true;
    input->OnDrag(data);
}

void GameBoard::Up(Engine::SceneObject* hit, int pointerId) { input->OnPointerUp(Event(hit, PositionOf(hit), pointerId)); }

void GameBoard::Click(Engine::SceneObject* hit, int pointerId) {
    input->OnPointerClick(Event(hit, PositionOf(hit), pointerId));
}

void GameBoard::DragAndDrop(BoardItem& item, Engine::SceneObject* target, int steps) {
    Engine::SceneObject* start = &item.Owner();
    const Engine::Vector2 from = PositionOf(start);
    const Engine::Vector2 to = PositionOf(target);
    Down(start);
    for (int i = 1; i <= steps; ++i) {
        DragTo(target, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        world.Step(1.0f / 60.0f);
    }
    Up(target);
    Click(target);
    Settle();
}

std::vector<MergeItem*> GameBoard::ItemsOnBoard() const {
    std::vector<MergeItem*> items;
    for (Engine::SceneObject* parent : {itemRowParent, gridParent, draggingParent, onTopParent}) {
        for (MergeItem* item : parent->GetComponentsInChildren<MergeItem>(false)) {
            if (!item->IsDestroyed()) {
                items.push_back(item);
            }
        }
    }
    return items;
}

std::string GameBoard::OccupancyMismatch() const {
    std::set<const BoardItem*> recorded;
    for (const auto& ref : grid->Tiles()) {
        const GridTile& tile = *ref;
        const std::string name = "tile " + tile.BoardPosition().ToString();
        const BoardItem* occupant = tile.OccupyingBoardItem();
        if (tile.IsOccupied() != (occupant != nullptr)) {
            return name + " is marked occupied without an occupant (or the reverse)";
        }
        if (!occupant) {
            continue;
        }
        if (occupant->IsDestroyed()) {
            return name + " records a destroyed item";
        }
        if (!(occupant->BoardPosition() == tile.BoardPosition())) {
            return name + " records an item at " + occupant->BoardPosition().ToString();
        }
        if (!recorded.insert(occupant).second) {
            return name + " records an item another tile records too";
        }
        if (tile.IsLocked() != occupant->IsLocked()) {
            return name + " shows a lock state other than its occupant's";
        }
    }
    for (const MergeItem* item : ItemsOnBoard()) {
        if (!recorded.count(item)) {
            return "item at " + item->BoardPosition().ToString() + " rests on no tile's books";
        }
    }
    return {};
}

}  // namespace GameTests
