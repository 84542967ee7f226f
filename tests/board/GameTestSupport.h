#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/BoardInputHandler.h"
#include "board/BoardItem.h"
#include "board/DraggableItemHandler.h"
#include "board/GridManager.h"
#include "board/GridRow.h"
#include "board/GridTile.h"
#include "board/ItemRowManager.h"
#include "board/MoveToTarget.h"
#include "common/TestSupport.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeHandler.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemVariant.h"
#include "merge/MergeItemVariantLevel.h"
#include "merge/PlayerMergeItemsManager.h"

/// Reaches the scene-set fields of the game's classes, as a scene file would set them.
struct GameTestAccess {
    static void SetParts(BoardItem& item, Engine::CanvasGroup* group, MoveToTarget* mover) {
        item.canvasGroup.Reset(group);
        item.moveToTarget.Reset(mover);
    }
    static void SetLooks(GridTile& tile, Engine::SceneObject* rect, Engine::SceneObject* locked,
                         Engine::SceneObject* notLocked, Engine::SceneObject* selected) {
        tile.rectTransform.Reset(rect);
        tile.lockedObject.Reset(locked);
        tile.notLockedObject.Reset(notLocked);
        tile.selectedObject.Reset(selected);
    }
    static void SetTileParent(GridRow& row, Engine::SceneObject* parent) { row.tileParent.Reset(parent); }
    static void SetGrid(GridManager& grid, GridTile* tile, GridRow* row, Engine::SceneObject* parent, int width,
                        int height) {
        grid.tileOriginal.Reset(tile);
        grid.gridRowOriginal.Reset(row);
        grid.gridParent.Reset(parent);
        grid.width = width;
        grid.height = height;
    }
    static std::vector<Engine::Ref<GridTile>>& Tiles(GridManager& grid) { return grid.tiles; }
    static std::vector<Engine::Ref<GridRow>>& Rows(GridManager& grid) { return grid.gridRows; }
    static void SetItemRows(ItemRowManager& rows, GridManager* grid, Engine::SceneObject* parent,
                            Engine::SceneObject* original) {
        rows.gridManager.Reset(grid);
        rows.itemRowParent.Reset(parent);
        rows.itemRowOriginal.Reset(original);
    }
    static void SetDraggable(DraggableItemHandler& handler, BoardInputHandler* input, float dragSpeed, float snapSpeed,
                             GridManager* grid, ItemRowManager* rows, Engine::SceneObject* draggingParent) {
        handler.boardInputHandler.Reset(input);
        handler.dragMoveSpeed = dragSpeed;
        handler.snapToSlotSpeed = snapSpeed;
        handler.gridManager.Reset(grid);
        handler.itemRowManager.Reset(rows);
        handler.draggingParent.Reset(draggingParent);
    }
    static void SetItemPoolSize(ItemSpawner& spawner, std::int32_t size) { spawner.itemPoolSize = size; }
    static void SetVariantAsset(MergeItemVariant& variant, std::shared_ptr<MergeItemVariantDataAsset> asset) {
        variant.mergeItemVariantDataAsset = std::move(asset);
    }
    static void SetLevelParts(MergeItemVariantLevel& level, float yOffset, Engine::SceneObject* rect,
                              Engine::Image* image) {
        level.yOffset = yOffset;
        level.rectTransform.Reset(rect);
        level.image.Reset(image);
    }
    static void SetSpawner(ItemSpawner& spawner, MergeItem* original, GridManager* grid, ItemRowManager* rows,
                           Engine::SceneObject* onTop, float entrySpeed) {
        spawner.mergeItemOriginal.Reset(original);
        spawner.gridManager.Reset(grid);
        spawner.itemRowManager.Reset(rows);
        spawner.parentDrawOnTop.Reset(onTop);
        spawner.spawnEntrySpeed = entrySpeed;
    }
    static void SetMergeHandler(MergeHandler& handler, BoardInputHandler* input, ItemSpawner* spawner,
                                Engine::SceneObject* particles) {
        handler.boardInputHandler.Reset(input);
        handler.itemSpawner.Reset(spawner);
        handler.mergeParticlesObject.Reset(particles);
    }
    static void SetRegistry(PlayerMergeItemsManager& registry, ItemSpawner* spawner, GridManager* grid, int locked) {
        registry.itemSpawner.Reset(spawner);
        registry.gridManager.Reset(grid);
        registry.totalFirstPlayLockedItems = locked;
    }
};

namespace GameTests {

/// An SVG picture of the given pixel size.
std::string Svg(int width, int height);

/// A resources folder with item types, the resource asset and the level template; the catalogues
/// are loaded from it. `levels` gives each type's number of levels: shell, leaf, gem, ...
class GameContent {
public:
    explicit GameContent(std::vector<int> levels = {6, 6, 4});
    ~GameContent();
    GameContent(const GameContent&) = delete;
    GameContent& operator=(const GameContent&) = delete;

    std::filesystem::path Write(const std::string& relative, const std::string& content) const {
        return dir_.Write(relative, content);
    }
    const std::filesystem::path& Path() const { return dir_.Path(); }
    /// Writes one item type asset (sprites items/ID_L.svg of 64 x 32 pixels).
    void WriteItemType(const std::string& id, int levels, const std::string& resource = "Gold") const;
    /// The type ids written by the constructor, in order.
    static std::string TypeName(std::size_t index);

private:
    TestSupport::TempDir dir_;
};

/// A running world with a board built in code as the game scene lays it out: a grid of tiles,
/// item rows, the input handler, the spawner, the merge handler (created before the drag-and-drop
/// handler) and the item registry. Every item type of the catalogue has a variant in the item
/// template.
class GameBoard {
public:
    struct Options {
        int width = 3;
        int height = 3;
        int lockedItems = 0;
        float dragMoveSpeed = 1000.0f;
        float snapToSlotSpeed = 1000.0f;
        float spawnEntrySpeed = 1000.0f;
        /// The merge handler hears the drag end before the drag-and-drop handler.
        bool mergeHandlerFirst = true;
    };

    GameBoard() : GameBoard(Options{}) {}
    explicit GameBoard(const Options& options);

    Engine::World world;
    Engine::SceneObject* boardRoot = nullptr;
    Engine::SceneObject* gridParent = nullptr;
    Engine::SceneObject* itemRowParent = nullptr;
    Engine::SceneObject* draggingParent = nullptr;
    Engine::SceneObject* onTopParent = nullptr;
    Engine::SceneObject* particles = nullptr;
    GridTile* tileTemplate = nullptr;
    GridRow* rowTemplate = nullptr;
    MergeItem* itemTemplate = nullptr;
    GridManager* grid = nullptr;
    ItemRowManager* itemRows = nullptr;
    BoardInputHandler* input = nullptr;
    ItemSpawner* spawner = nullptr;
    MergeHandler* mergeHandler = nullptr;
    DraggableItemHandler* dragHandler = nullptr;
    PlayerMergeItemsManager* registry = nullptr;

    GridTile& Tile(int x, int y) const { return *grid->GetGridTile(BoardPosition(x, y)); }
    /// Spawns at once onto tile (x, y); fails the test when the spawner refuses.
    MergeItem& Spawn(const std::string& type, int level, int x, int y, bool locked = false);

    // Pointer input as the UI event system delivers it to the handler.
    void Down(Engine::SceneObject* hit, int pointerId = 0);
    void DragTo(Engine::SceneObject* hit, Engine::Vector2 position, int pointerId = 0);
    void Up(Engine::SceneObject* hit, int pointerId = 0);
    void Click(Engine::SceneObject* hit, int pointerId = 0);
    /// Press on `item`, drag in `steps` steps to the target's world position, release over `target`
    /// (none: nothing under the pointer), then the click, and let the glides finish.
    void DragAndDrop(BoardItem& item, Engine::SceneObject* target, int steps = 3);
    /// Let every glide finish.
    void Settle(int frames = 5) { world.StepFrames(frames); }

    /// Every tile records exactly the live item resting on it, and every live item rests on the
    /// tile that records it. Returns a description of the first mismatch, or empty.
    std::string OccupancyMismatch() const;
    /// The live merge items on the board (under the item rows or travelling).
    std::vector<MergeItem*> ItemsOnBoard() const;
};

}  // namespace GameTests
