/*
 * Builds the playing field the tests run on: first a temporary resources folder whose catalogues
 * are loaded, then a scene of templates, grid, rows and managers wired together by field name.
 * GameContent has to exist before GameBoard, because the item template takes its variants from the
 * loaded catalogue. The board stays hidden while it is wired and is shown as the last act of
 * construction, so its components start with their fields set. After that, the pointer functions
 * feed events straight into the input handler, and OccupancyMismatch compares what the tiles
 * record with the items present.
 */
#include "board/GameTestSupport.h"

#include <gtest/gtest.h>

#include <set>

#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Resources.h"
#include "game/GameRegistration.h"

namespace GameTests {

// Just the outer width and height vary; the rectangle inside stays 10 x 10, so the picture's size
// comes from the svg element and not from what is drawn.
std::string Svg(int width, int height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><rect width=\"10\" height=\"10\"/></svg>";
}

// The list holds six names and at() throws std::out_of_range beyond them, so a GameContent given
// seven or more level counts fails in its constructor instead of writing a nameless type.
std::string GameContent::TypeName(std::size_t index) {
    static const std::vector<std::string> names = {"shell", "leaf", "gem", "star", "flower", "cloud"};
    return names.at(index);
}

// Numbers are derived from the level so that each level can be told apart: WriteItemType("leaf",
// 2) gives values 1 and 11, angles 0 and 5, and sprites items/leaf_0 and items/leaf_1. The id and
// resource go into the JSON unescaped, so they must not contain quotes or backslashes.
void GameContent::WriteItemType(const std::string& id, int levels, const std::string& resource) const {
    std::string records;
    for (int level = 0; level < levels; ++level) {
        // The asset name carries no extension; the file on disk adds .svg, while the record refers
        // to the bare name.
        const std::string sprite = "items/" + id + "_" + std::to_string(level);
        Write(sprite + ".svg", Svg(64, 32));
        // The separator goes in front of each record but the first, which keeps the JSON array
        // free of a trailing comma; zero levels leave the array empty.
        records += std::string(level ? ", " : "") + "{\"value\": " + std::to_string(level * 10 + 1) +
                   ", \"sprite\": {\"asset\": \"" + sprite + "\"}, \"displayAngle\": " + std::to_string(level * 5) +
                   ", \"description\": \"" + id + " " + std::to_string(level) + "\"}";
    }
    Write("data/" + id + ".asset.json", "{\"kind\": \"MergeItemVariantDataAsset\", \"fields\": {\"mergeItemTypeId\": "
                                        "{\"itemId\": \"" + id + "\"}, \"itemPlayerResourceType\": \"" + resource +
                                        "\", \"mergeItemVariantDatas\": [" + records + "]}}");
}

// Files come first, then the root, then the catalogues, since Initialize reads from the folder the
// root names. With the default {6, 6, 4} this writes shell and leaf with six levels and gem with
// four, matched by position in the list.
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
    // The ids tie the template together: the level component's image field points at component 4,
    // which sits on the child Picture, and its rectTransform points back at object 1, the level
    // itself. Changing an id means changing the references to it.
    Write("prefab_merge_item_variant_level.template.json", R"({"objects": [
        {"id": 1, "name": "Level", "size": [80, 80], "components": [
            {"id": 2, "class": "MergeItemVariantLevel",
             "fields": {"yOffset": 4, "rectTransform": {"object": 1}, "image": {"component": 4}}}],
         "children": [{"id": 3, "name": "Picture", "components": [{"id": 4, "class": "Image"}]}]}]})");
    Engine::Resources::SetRoot(dir.Path());
    // An empty list writes no item type, so there is no item catalogue to load. The player
    // resource asset is written in either case, so its catalogue is loaded unconditionally.
    if (!levels.empty()) {
        MergeItemDataAccessor::Initialize();
    }
    PlayerResourceDataAccessor::Initialize();
}

// A destructor's body runs before the members are destroyed, so the root stops pointing at the
// folder while dir still exists.
GameContent::~GameContent() { Engine::Resources::SetRoot({}); }

namespace {

/// A hidden object: its components are created only when it is shown.
Engine::SceneObject& Hidden(Engine::World& world, const std::string& name, Engine::SceneObject* parent = nullptr) {
    Engine::SceneObject& object = world.CreateObject(name, parent);
    object.SetShown(false);
    return object;
}

}  // namespace

// Steps follow their dependencies: templates before the grid and spawner that copy them, the grid
// before the managers that hold a pointer to it, and the input handler before its listeners. The
// finished board is shown at the end.
GameBoard::GameBoard(const Options& options) {
    RegisterGameClasses();  // the fields below are set through the classes' field tables
    Engine::SceneObject& templates = Hidden(World, "Templates");

    // The tile template: its rect sets the cell size; three looks beneath it.
    Engine::SceneObject& tileObject = World.CreateObject("TileTemplate", &templates);
    tileObject.SetSize({100.0f, 100.0f});
    tileObject.AddComponent<Engine::Image>();
    auto* tileGroup = tileObject.AddComponent<Engine::CanvasGroup>();
    TileTemplate = tileObject.AddComponent<GridTile>();
    Engine::SceneObject& locked = World.CreateObject("Locked", &tileObject);
    // Locked and Selected start hidden and NotLocked shown, so the template has the look of a
    // free, unselected tile.
    locked.SetShown(false);
    Engine::SceneObject& notLocked = World.CreateObject("NotLocked", &tileObject);
    Engine::SceneObject& selected = World.CreateObject("Selected", &tileObject);
    selected.SetShown(false);
    TestSupport::SetFields(*TileTemplate, "canvasGroup", tileGroup, "rectTransform", &tileObject, "lockedObject",
                           &locked, "notLockedObject", &notLocked, "selectedObject", &selected);

    Engine::SceneObject& rowObject = World.CreateObject("RowTemplate", &templates);
    RowTemplate = rowObject.AddComponent<GridRow>();
    TestSupport::SetField(*RowTemplate, "tileParent", &World.CreateObject("Tiles", &rowObject));
    Engine::SceneObject& itemRowTemplate = World.CreateObject("ItemRowTemplate", &templates);

    // The item template: one variant per catalogue type, one level object per level.
    Engine::SceneObject& itemObject = World.CreateObject("ItemTemplate", &templates);
    itemObject.AddComponent<Engine::Image>();
    auto* itemGroup = itemObject.AddComponent<Engine::CanvasGroup>();
    auto* itemMover = itemObject.AddComponent<MoveToTarget>();
    ItemTemplate = itemObject.AddComponent<MergeItem>();
    TestSupport::SetFields(*ItemTemplate, "canvasGroup", itemGroup, "moveToTarget", itemMover);
    Engine::SceneObject& looks = World.CreateObject("Looks", &itemObject);
    // Follows the catalogue, so the template matches whatever GameContent wrote: {6, 6, 4} gives
    // three variants with 6 + 6 + 4 = 16 level objects. With no catalogue entries Looks stays
    // empty.
    for (const MergeItemTypeId& type : MergeItemDataAccessor::MergeItemTypes()) {
        Engine::SceneObject& variantObject = World.CreateObject("Variant(" + type.ItemId() + ")", &looks);
        variantObject.SetShown(false);
        auto* variant = variantObject.AddComponent<MergeItemVariant>();
        const auto& asset = MergeItemDataAccessor::GetMergeItemData(type);
        TestSupport::SetField(*variant, "mergeItemVariantDataAsset",
                              Engine::Resources::Load<MergeItemVariantDataAsset>(asset.Path()));
        for (int level = 0; level < asset.TotalLevels(); ++level) {
            Engine::SceneObject& levelObject = World.CreateObject("lvl(" + std::to_string(level) + ")", &variantObject);
            levelObject.SetShown(false);
            // Level pictures lie over the item's own Image. Letting them take hits would make a
            // hit test return a level object instead of the item that is to be dragged.
            levelObject.AddComponent<Engine::Image>()->SetTakesPointerHits(false);
        }
    }

    // The board: input on the root, rows under the grid parent, items under their item rows.
    BoardRoot = &Hidden(World, "Board");
    Input = BoardRoot->AddComponent<BoardInputHandler>();
    GridParent = &World.CreateObject("Grid", BoardRoot);
    ItemRowParent = &World.CreateObject("ItemRows", BoardRoot);
    DraggingParent = &World.CreateObject("Dragging", BoardRoot);
    OnTopParent = &World.CreateObject("OnTop", BoardRoot);
    Particles = &World.CreateObject("Particles", BoardRoot);
    Particles->SetShown(false);

    Grid = GridParent->AddComponent<GridManager>();
    TestSupport::SetFields(*Grid, "tileOriginal", TileTemplate, "gridRowOriginal", RowTemplate, "gridParent",
                           GridParent, "width", options.Width, "height", options.Height);
    // Called by hand while the board is still hidden, and after the template, parent and size
    // fields are set, because the tiles are made from them.
    Grid->CreateGrid();

    // Creation order is component order on this object: rows, spawner, then the two drag-end
    // listeners in the chosen order, then the registry (which places the starting items).
    Engine::SceneObject& managers = World.CreateObject("Managers", BoardRoot);
    ItemRows = managers.AddComponent<ItemRowManager>();
    TestSupport::SetFields(*ItemRows, "gridManager", Grid, "itemRowParent", ItemRowParent, "itemRowOriginal",
                           &itemRowTemplate);
    Spawner = managers.AddComponent<ItemSpawner>();
    TestSupport::SetFields(*Spawner, "mergeItemOriginal", ItemTemplate, "gridManager", Grid, "itemRowManager", ItemRows,
                           "parentDrawOnTop", OnTopParent, "spawnEntrySpeed", options.SpawnEntrySpeed);
    // Creation is wrapped in two lambdas so that the order can be picked below without writing the
    // wiring twice. The leading :: names the global class, since the member MergeHandler hides it
    // in this scope.
    auto addMerge = [&] {
        MergeHandler = managers.AddComponent<::MergeHandler>();
        TestSupport::SetFields(*MergeHandler, "boardInputHandler", Input, "itemSpawner", Spawner,
                               "mergeParticlesObject", Particles);
    };
    auto addDrag = [&] {
        DragHandler = managers.AddComponent<DraggableItemHandler>();
        TestSupport::SetFields(*DragHandler, "boardInputHandler", Input, "dragMoveSpeed", options.DragMoveSpeed,
                               "snapToSlotSpeed", options.SnapToSlotSpeed, "gridManager", Grid, "itemRowManager",
                               ItemRows, "draggingParent", DraggingParent);
    };
    if (options.MergeHandlerFirst) {
        addMerge();
        addDrag();
    } else {
        addDrag();
        addMerge();
    }
    Registry = managers.AddComponent<PlayerMergeItemsManager>();
    TestSupport::SetFields(*Registry, "itemSpawner", Spawner, "gridManager", Grid, "totalFirstPlayLockedItems",
                           options.LockedItems);

    // From here on the components come alive, so a field set after this line would miss their
    // start-up.
    BoardRoot->SetShown(true);
}

// A refused spawn is recorded as a test failure with type, level and tile. The throw is needed as
// well: EXPECT_TRUE lets the test go on, and there would be no item to return a reference to.
MergeItem& GameBoard::Spawn(const std::string& type, int level, int x, int y, bool locked) {
    MergeItem* item = nullptr;
    const bool spawned = Spawner->TrySpawnMergeItem(item, MergeItemTypeId(type), level, Engine::Vector3{},
                                                    BoardPosition(x, y), true);
    EXPECT_TRUE(spawned) << "spawning " << type << " " << level << " at (" << x << "," << y << ")";
    if (!item) {
        throw std::runtime_error("spawn failed");
    }
    // Item and tile each keep a lock state of their own. Both are set, because OccupancyMismatch
    // reports a tile whose state differs from its occupant's.
    if (locked) {
        item->Lock(true);
        Tile(x, y).Lock(true);
    }
    return *item;
}

namespace {

Engine::PointerEventData Event(Engine::SceneObject* hit, Engine::Vector2 position, int pointerId) {
    Engine::PointerEventData data;
    data.PointerId = pointerId;
    data.Position = position;
    data.HitObject.Reset(hit);
    return data;
}

// With no object under the pointer there is no position to read, so a fixed point far from the
// origin stands in for it.
Engine::Vector2 PositionOf(const Engine::SceneObject* object) {
    if (!object) {
        return {5000.0f, 5000.0f};
    }
    const Engine::Vector3 world = object->WorldPosition();
    return {world.X, world.Y};
}

}  // namespace

// Goes to the handler without hit testing: the caller decides what counts as hit, even if another
// object covers it.
void GameBoard::Down(Engine::SceneObject* hit, int pointerId) {
    Input->OnPointerDown(Event(hit, PositionOf(hit), pointerId));
}

// The position is given apart from the hit object, because during a drag the pointer passes
// through points that are no object's centre. Dragging is set here and not in Event, as the other
// pointer calls leave it at its default.
void GameBoard::DragTo(Engine::SceneObject* hit, Engine::Vector2 position, int pointerId) {
    auto data = Event(hit, position, pointerId);
    data.Dragging = true;
    Input->OnDrag(data);
}

void GameBoard::Up(Engine::SceneObject* hit, int pointerId) {
    Input->OnPointerUp(Event(hit, PositionOf(hit), pointerId));
}

void GameBoard::Click(Engine::SceneObject* hit, int pointerId) {
    Input->OnPointerClick(Event(hit, PositionOf(hit), pointerId));
}

// Both end points are read before the press, as the item moves afterwards. From x = 0 to x = 200
// in 3 steps the pointer visits about 66.7, 133.3 and 200, one frame each; the target is reported
// as hit from the first step on. With steps at 0 no drag event is sent.
void GameBoard::DragAndDrop(BoardItem& item, Engine::SceneObject* target, int steps) {
    Engine::SceneObject* start = &item.Owner();
    const Engine::Vector2 from = PositionOf(start);
    const Engine::Vector2 to = PositionOf(target);
    Down(start);
    for (int i = 1; i <= steps; ++i) {
        DragTo(target, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        World.Step(1.0f / 60.0f);
    }
    Up(target);
    Click(target);
    Settle();
}

// Looks under all four parents an item can hang from, so one being dragged or gliding is found as
// well as one at rest. Destroyed items may still hang there and are left out.
std::vector<MergeItem*> GameBoard::ItemsOnBoard() const {
    std::vector<MergeItem*> items;
    for (Engine::SceneObject* parent : {ItemRowParent, GridParent, DraggingParent, OnTopParent}) {
        for (MergeItem* item : parent->GetComponentsInChildren<MergeItem>(false)) {
            if (!item->IsDestroyed()) {
                items.push_back(item);
            }
        }
    }
    return items;
}

// Checks both directions: first each tile's record against its occupant, collecting the occupants
// seen, then each live item against that collection. The second pass finds items that no tile
// knows about, which the first cannot see. An empty string means the books agree.
std::string GameBoard::OccupancyMismatch() const {
    std::set<const BoardItem*> recorded;
    for (const auto& ref : Grid->Tiles()) {
        const GridTile& tile = *ref;
        const std::string name = "tile " + tile.BoardPosition().ToString();
        const BoardItem* occupant = tile.OccupyingBoardItem();
        if (tile.IsOccupied() != (occupant != nullptr)) {
            return name + " is marked occupied without an occupant (or the reverse)";
        }
        if (!occupant) {
            continue;
        }
        // Comes before the position and lock checks, so that a destroyed occupant is reported as
        // such and not by a stale position.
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
