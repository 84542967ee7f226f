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
#include "common/Fields.h"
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
        return dir.Write(relative, content);
    }
    const std::filesystem::path& Path() const { return dir.Path(); }
    /// Writes one item type asset (sprites items/ID_L.svg of 64 x 32 pixels).
    void WriteItemType(const std::string& id, int levels, const std::string& resource = "Gold") const;
    /// The type ids written by the constructor, in order.
    static std::string TypeName(std::size_t index);

private:
    TestSupport::TempDir dir;
};

/// A running world with a board built in code as the game scene lays it out: a grid of tiles,
/// item rows, the input handler, the spawner, the merge handler (created before the drag-and-drop
/// handler) and the item registry. Every item type of the catalogue has a variant in the item
/// template.
class GameBoard {
public:
    struct Options {
        int Width = 3;
        int Height = 3;
        int LockedItems = 0;
        float DragMoveSpeed = 1000.0f;
        float SnapToSlotSpeed = 1000.0f;
        float SpawnEntrySpeed = 1000.0f;
        /// The merge handler hears the drag end before the drag-and-drop handler.
        bool MergeHandlerFirst = true;
    };

    GameBoard() : GameBoard(Options{}) {}
    explicit GameBoard(const Options& options);

    Engine::World World;
    Engine::SceneObject* BoardRoot = nullptr;
    Engine::SceneObject* GridParent = nullptr;
    Engine::SceneObject* ItemRowParent = nullptr;
    Engine::SceneObject* DraggingParent = nullptr;
    Engine::SceneObject* OnTopParent = nullptr;
    Engine::SceneObject* Particles = nullptr;
    GridTile* TileTemplate = nullptr;
    GridRow* RowTemplate = nullptr;
    MergeItem* ItemTemplate = nullptr;
    GridManager* Grid = nullptr;
    ItemRowManager* ItemRows = nullptr;
    BoardInputHandler* Input = nullptr;
    ItemSpawner* Spawner = nullptr;
    ::MergeHandler* MergeHandler = nullptr;
    DraggableItemHandler* DragHandler = nullptr;
    PlayerMergeItemsManager* Registry = nullptr;

    GridTile& Tile(int x, int y) const { return *Grid->GetGridTile(BoardPosition(x, y)); }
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
    void Settle(int frames = 5) { World.StepFrames(frames); }

    /// Every tile records exactly the live item resting on it, and every live item rests on the
    /// tile that records it. Returns a description of the first mismatch, or empty.
    std::string OccupancyMismatch() const;
    /// The live merge items on the board (under the item rows or travelling).
    std::vector<MergeItem*> ItemsOnBoard() const;
};

}  // namespace GameTests
